#pragma once

// What the metadata layer needs of the layers above it: audio-file
// preferences, the warning boxes, the stored default metadata and the CD
// import template, the colour of metadata labels and the expansion of text
// variables. Their owners install them during start-up, before other
// threads read or write files; an entry left empty behaves as described
// beside it.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <optional>

class QColor;
class TTextVariable;

struct TMetaDataHooks
{
    // The audio-file preferences "WarnOnMalformedHeader", "Riff-64",
    // "WriteRiffMarkers" and "WriteBwfMarkers" (all on by default), handed
    // over by their settings group.
    std::atomic<bool> warnOnMalformedHeader{true};
    std::atomic<bool> riff64{true};
    std::atomic<bool> writeRiffMarkers{true};
    std::atomic<bool> writeBwfMarkers{true};
    // Whether AAC files (file type 27) carry RIFF metadata chunks; off by default.
    std::atomic<bool> aacCarriesRiffMetaData{false};

    // Shows the warning with its do-not-show-again option (remembered answer
    // "RiffError"). Empty: the text goes to "Log.Riff" as a warning.
    void (*showHeaderWarning)(const QString& text) = nullptr;
    // The application's warning to the user (signalWarnUser); called on the
    // thread that saves. Empty: the text goes to "Log.Riff" as a warning.
    void (*warnUser)(const QString& text) = nullptr;

    // The metadata chunk list stored as the default for new files of the
    // file type; nullopt when there is none. Empty: no type has any.
    std::optional<QByteArray> (*loadDefaultMetaData)(int32_t fileType) = nullptr;
    // The metadata chunk list of the CD import template
    // ("Presets/Intern/CdImport.dat"); nullopt when it cannot be loaded.
    // Empty: there is no template.
    std::optional<QByteArray> (*loadCdImportTemplate)() = nullptr;

    // The colour scheme's colour of metadata labels. Empty: a mid grey.
    QColor (*metadataLabelColor)() = nullptr;

    // Expands the text variables in one metadata text, with the variables
    // of the current operation beside the registry's own; true when the text
    // changed. Runs on the caller's thread. Empty: texts stay as they are.
    bool (*expandVariables)(QString& text, const QList<TTextVariable>& operationVariables) = nullptr;
};

TMetaDataHooks& MetaDataHooks();

// Makes the audio file layer read WAV and RF64 headers with ReadWaveInfo,
// finish written WAV files with FinishWaveHeader and read track numbers
// from metadata chunk lists. Called once at start-up.
void InstallMetaDataFileHooks();
