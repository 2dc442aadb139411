#pragma once

// Where the files that belong to an audio file live (its peak and rainbow
// images, its memento). The name is the audio file's name with its own
// suffix kept, a dot and the companion extension ("Take 1.wav.gpk"). The
// candidate folders, each only when its condition holds, in this order:
//   1. with "AncProjMontageFolder" on and a project ("system.zpj") or montage
//      ("system.mon") folder around the audio file: its "cache" subfolder
//      plus the audio folder's path relative to the enclosing folder (the
//      deepest enclosing folder wins, the montage at equal depth);
//   2. with "IndPeakFilePath" on: "ForeignAncillaryFolder" plus a path
//      derived from the audio folder;
//   3. with "AncSideToSide" on: the audio folder (the preferences turn it off
//      as they load when "IndPeakFilePath" is on);
//   4. in modes 0 and 1: this user's temporary folder plus the derived path.
// Mode 0 (where to create) takes the first candidate; mode 1 orders them by
// their files' last change, newest first; mode 2 (find) keeps only existing
// files and orders them the same way. The result is empty when no candidate
// is left.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

enum EImagePathMode : int32_t {
    kImagePathCreate = 0,
    kImagePathNewest = 1,
    kImagePathExisting = 2,
};

// The audio-file preferences that place image files; their owner hands
// them over whenever they load or change. Any thread.
struct TImageFileLocationSettings
{
    bool projectMontageFolder = true; // "AncProjMontageFolder"
    bool independentFolder = false; // "IndPeakFilePath"
    bool sideBySide = true; // "AncSideToSide"
    QString foreignFolder; // "ForeignAncillaryFolder"
};
TImageFileLocationSettings ImageFileLocationSettings();
void SetImageFileLocationSettings(const TImageFileLocationSettings& settings);

// The candidate folders of the audio file's companions under these settings,
// in their order; the temporary folder only in modes 0 and 1.
QStringList GetAncillaryFolders(const QString& audioPath, const TImageFileLocationSettings& settings, int32_t mode);
// The companion with the extension ("vs", "gpk", ...) under the settings
// handed over: the first candidate of the mode, or empty.
QString GetAncillaryFilePath(const QString& audioPath, const QString& extension, int32_t mode);

// This user's temporary folder for companion files: "Korvane-<uid>" in the
// system's temporary folder, made with mode 0700. Empty when a folder of that
// name is not a real folder of this user that nobody else may enter (another
// user may have made it, or a link, first). Any thread.
QString GetUserAncillaryTempFolder();

// "Take 1.wav.gpk" for "/music/Take 1.wav" and kind 0.
QString GetImageFileName(const QString& audioPath, int32_t kind);
// The candidate paths of the mode, in the order the mode gives them.
QStringList GetImageFileCandidates(const QString& audioPath, int32_t kind, int32_t mode);
// The first candidate, or empty.
QString GetImageFilePath(const QString& audioPath, int32_t kind, int32_t mode);
// A new unique path in this user's temporary folder for the image of a
// temporary audio file; nothing is created at the path. Empty when that
// folder cannot be made safe.
QString GetTemporaryImageFilePath(const QString& audioPath);
