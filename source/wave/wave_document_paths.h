#pragma once

// The files that travel with an audio file: the paths the audio-file
// document type gives for its companions (the document settings file and
// the peak and rainbow image files) and the move of one companion when the
// audio file gets a new name. Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

// The audio-file document type gives these paths; until it installs its
// own, the defaults below serve (image files where the image-file layer
// places them).
struct TWaveDocumentTypePaths
{
    std::function<QString(const QString& audioPath)> settingsFile;
    // mode 2: the existing file; mode 1: the place for a new one.
    std::function<QString(const QString& audioPath, int32_t kind, int32_t mode)> imageFile;
};
TWaveDocumentTypePaths& WaveDocumentTypePaths();

// The document settings file of an audio path: the audio file's name with
// ".vs" appended ("Take 1.wav.vs"); empty for an empty path.
QString WaveSettingsFilePath(const QString& audioPath);

// Kinds of the image files that move and go with an audio file.
inline constexpr int32_t kWavePeakImageKind = 0; // "gpk"
inline constexpr int32_t kWaveRainbowImageKind = 2; // "grb"
// The image file of a kind for an existing audio file (the newest one
// found) or the place for a new one; empty when there is none.
QString WaveImageFilePathForExisting(const QString& audioPath, int32_t kind);
QString WaveImageFilePathForNew(const QString& audioPath, int32_t kind);

// What a companion move is told: the suffix it puts on both paths where
// the filters accept their suffixes, and whether an existing target goes.
struct TCompanionMove
{
    QString suffix;
    QString sourceFilter; // "|"-separated suffixes
    QString targetFilter;
    bool replace = false;
};

// Moves the companion at the source (nothing when none is there, or when a
// folder is at the target); the moved pair is appended to the two lists so
// that the caller can undo it. Throws TException when the move fails.
void MoveWaveCompanion(const TCompanionMove& move, const QString& sourcePath, const QString& targetPath,
                       QStringList& oldPaths, QStringList& newPaths);

// Moves each listed target back to its source, last first; failures are
// logged and the rest still goes back.
void UndoWaveCompanionMoves(const QStringList& oldPaths, const QStringList& newPaths);
