#pragma once

// What the metadata layer needs of the layers above it: two audio-file
// preferences, the warning box of a malformed WAV header and the stored
// default metadata. Their owners install them during start-up, before other
// threads read or write files; an entry left empty behaves as described
// beside it.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <optional>

struct TMetaDataHooks
{
    // The audio-file preferences "WarnOnMalformedHeader" and "Riff-64"
    // (both on by default), handed over by their settings group.
    std::atomic<bool> warnOnMalformedHeader{true};
    std::atomic<bool> riff64{true};

    // Shows the warning with its do-not-show-again option (remembered answer
    // "RiffError"). Empty: the text goes to "Log.Riff" as a warning.
    void (*showHeaderWarning)(const QString& text) = nullptr;

    // The metadata chunk list stored as the default for new files of the
    // file type; nullopt when there is none. Empty: no type has any.
    std::optional<QByteArray> (*loadDefaultMetaData)(int32_t fileType) = nullptr;
};

TMetaDataHooks& MetaDataHooks();

// Makes the audio file layer read WAV and RF64 headers with ReadWaveInfo and
// finish written WAV files with FinishWaveHeader. Called once at start-up.
void InstallMetaDataFileHooks();
