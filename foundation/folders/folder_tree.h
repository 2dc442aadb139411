#pragma once

// Operations on whole folder trees. A folder whose name holds a wildcard
// (C:\data\*.wav) stands for its parent. The walks enter the folder they are
// given, but never a symbolic link found inside it: a link is handled as the
// link itself, so link cycles cannot trap them. Failures raise (TException).

class TPath;

// Copies every file of source into target (into target\<source name> with
// intoSubfolder), creating folders as needed, keeping times, over read-only
// targets. excludeMatches turns the name filter around (the filter admits
// every name, so then nothing is copied). A link to a folder, or one that
// points nowhere, is copied as a link. A target inside the source is refused.
void CopyFolder(const TPath& source, bool intoSubfolder, const TPath& target, bool recursive, bool excludeMatches);

// Deletes the files of a folder (with deleteSubfolders also its folders, and
// with removeItself the folder too). Without force, read-only files stay, and
// so do the folders holding them. Nothing happens when the folder does not
// exist. False when something that was to go had to stay.
bool DeleteFolder(const TPath& folder, bool removeItself, bool recursive, bool force, bool deleteSubfolders);

// Removes every empty folder of the tree (and the folder itself with
// removeItself); true when nothing was left, false when a file remains anywhere.
bool RemoveEmptyFolders(const TPath& folder, bool removeItself);
