#pragma once

// The settings groups of the project's import question and of the new
// project dialog, sections of the global settings file. Main thread.

#include <QtCore/QString>

struct TProjectImportFileOptions
{
    bool showCopyDialogAll = true; // the project import question is asked
    bool importFileOptions = true; // the copy answer while it is not
};
TProjectImportFileOptions& ProjectImportFileOptions();

// The folder that receives the last new project folder; after reading, an
// empty one becomes the "Projects" document folder.
QString& ProjectSpecificFolder();
