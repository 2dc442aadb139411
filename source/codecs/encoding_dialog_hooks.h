#pragma once

// The encoder settings dialogs of the codecs, which the dialog layer
// provides: each runs modally over the current settings and fills the
// result only when the user accepted. The dialog layer installs them during
// start-up; an empty one means the settings cannot be edited (the entry
// answers "cancelled" and keeps the settings).

#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TSamplePattern;
struct TOggVorbisSettings;
struct TOpusSettings;
struct TFlacEncoderSettings;
struct TAacSettings;
struct TWmaSettings;

struct TEncodingDialogHooks
{
    // The Ogg Vorbis dialog for a file of that sample pattern.
    bool (*showOggEncodingDialog)(QWidget* parent, const TSamplePattern& pattern, const TOggVorbisSettings& current,
                                  TOggVorbisSettings& result) = nullptr;
    // The WavPack dialog over a compression level (null: level 1).
    bool (*showWavPackEncodingDialog)(QWidget* parent, const int32_t* current, int32_t& level) = nullptr;
    // The Opus dialog; versionText is libopus's own version text.
    bool (*showOpusEncodingDialog)(QWidget* parent, const TOpusSettings& current, const QString& versionText,
                                   TOpusSettings& result) = nullptr;
    // The FLAC dialog over the whole settings record.
    bool (*showFlacEncodingDialog)(QWidget* parent, TFlacEncoderSettings& settings) = nullptr;
    // The AAC dialog for a file of that sample pattern.
    bool (*showAacEncodingDialog)(QWidget* parent, const TSamplePattern& pattern, const TAacSettings& current,
                                  TAacSettings& result) = nullptr;
    // The Windows Media Audio dialog for a source of that sample pattern.
    bool (*showWmaEncodingDialog)(QWidget* parent, const TSamplePattern& source, const TWmaSettings& current,
                                  TWmaSettings& result) = nullptr;
};

TEncodingDialogHooks& EncodingDialogHooks();
