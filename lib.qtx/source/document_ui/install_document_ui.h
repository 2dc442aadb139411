#pragma once

// Enters the dialogs of the document framework into the documents
// library's hooks: the save-all list, the template chooser, the project
// files dialog and the name selection of a save. Until the program's own
// save-as dialog is installed, a name is chosen through the file selector.
// The start-up calls it once, before the first document opens.

void InstallDocumentUi();
