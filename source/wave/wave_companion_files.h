#pragma once

// Where the companion files of an audio file live (its peak and rainbow
// files and its memento file): in the cache of the nearest project or
// montage data folder around it, in the independent cache folder, beside
// it, or in this user's temporary folder, by the "WavePref" switches; and
// which of several copies is used. The places themselves are the image file
// locations' (source/audio_files/peaks), which the peak files share. Any
// thread: the switches are read from the copy the preferences hand over.

#include <QtCore/QFlags>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

enum class ECompanionChoice : uint32_t {
    DataFolderCache = 0x1, // "AncProjMontageFolder"
    IndependentFolder = 0x2, // "IndPeakFilePath"
    OwnFolder = 0x4, // "AncSideToSide"
    TemporaryFolder = 0x8,
};
Q_DECLARE_FLAGS(TCompanionChoices, ECompanionChoice)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCompanionChoices)

enum ECompanionSearch : int32_t {
    kCompanionWhereToWrite = 0, // the first candidate
    kCompanionNewest = 1, // every candidate, the temporary folder too, newest first
    kCompanionExisting = 2, // existing copies only, newest first, not in the temporary folder
};

// The companion extension of a display file kind: 1 "mpk", 2 "grb", 3 "mrb",
// any other "gpk".
QString CompanionDisplayExtension(int32_t kind);

// The candidate folders in priority order.
QStringList CandidateFolders(const QString& audioPath, TCompanionChoices choices);
// The companion with the extension ("vs", "gpk", ...), or empty.
QString FindCompanionFile(const QString& audioPath, const QString& extension, int32_t searchMode);
QString CompanionDisplayFile(int32_t kind, const QString& audioPath, int32_t searchMode);
// A path that names nothing yet in the folder joined from the parts (below
// this user's temporary folder when the first part is relative); the folder
// is created when asked.
QString CompanionTempFile(const QStringList& folderParts, bool create);
// This user's temporary folder for companion files ("Korvane-<uid>" in the
// system's temporary folder, mode 0700, owned by the user, not a link);
// empty when it cannot be made safe.
QString CompanionUserTempFolder();

// Gives the independent cache folder its default ("Korvane" in the system's
// cache folder) when empty; when it cannot be used, switches
// "IndPeakFilePath" off and "AncSideToSide" on. Then hands the switches to
// the image file locations. Main thread.
void SetupIndependentCacheFolder();
// The switches and the independent folder as they now are, handed to the
// image file locations. Main thread.
void HandCompanionSwitchesToImageFiles();
