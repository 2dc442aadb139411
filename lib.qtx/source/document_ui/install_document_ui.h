#pragma once

// Enters the dialogs of the document framework into the documents
// library's hooks: the save-all list, the template chooser, the project
// files dialog, the name selection of a save and the program's save-as
// dialog.
// The start-up calls it once, before the first document opens.

void InstallDocumentUi();
