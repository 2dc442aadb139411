#pragma once

// Where the image files of an audio file live. The name is the audio file's
// name with its own suffix kept, a dot and the kind's extension
// ("Take 1.wav.gpk"). The candidate folders, each only when its condition
// holds, in this order:
//   1. with "AncProjMontageFolder" on and a project ("system.zpj") or montage
//      ("system.mon") folder around the audio file: its "cache" subfolder
//      plus the audio folder's path relative to the enclosing folder (the
//      deepest enclosing folder wins, the montage at equal depth);
//   2. with "IndPeakFilePath" on: "ForeignAncillaryFolder" plus a path
//      derived from the audio folder;
//   3. with "AncSideToSide" on (and "IndPeakFilePath" off): the audio folder;
//   4. in modes 0 and 1: "Korvane" in the system's temporary folder plus the
//      derived path.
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

// "Take 1.wav.gpk" for "/music/Take 1.wav" and kind 0.
QString GetImageFileName(const QString& audioPath, int32_t kind);
// The candidate paths of the mode, in the order the mode gives them.
QStringList GetImageFileCandidates(const QString& audioPath, int32_t kind, int32_t mode);
// The first candidate, or empty.
QString GetImageFilePath(const QString& audioPath, int32_t kind, int32_t mode);
// A new unique path in the temporary folder (created when missing) for the
// image of a temporary audio file; nothing is created at the path.
QString GetTemporaryImageFilePath(const QString& audioPath);
