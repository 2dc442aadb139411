#pragma once

// The audio-file style list of the current colour theme: exactly 15 styles,
// 0 "Default" and the conditional styles 1 to 14, loaded from the theme's
// style file "AudioFile.dat" below "Preferences/Style/"; only the custom
// theme's file is written back. The list lives for the whole run and is
// changed in place by the preferences. Main thread only, no lock.

#include "source/wave_view/wave_display_style.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

inline constexpr int32_t kWaveStyleCount = 15;

// Colour themes of the audio files and montages ("waveStyle", "montageStyle").
enum class ETheme : int32_t {
    Light = 0,
    Dark = 2,
    Custom = 100,
    Korvane8 = 1000,
};

// What a style change touches: 2 the view only, 4 the audio data, 6 both.
enum class EChangeScope : int32_t {
    View = 2,
    AudioData = 4,
    ViewAndAudioData = 6,
};

using TWaveStyleList = QList<TWaveDisplayStyle>;

// The process-wide list.
TWaveStyleList& WaveDisplayStyles();
// The style at index, or style 0 for an index outside the list.
const TWaveDisplayStyle& WaveDisplayStyle(int32_t index);

// Exactly kWaveStyleCount styles (missing ones default-constructed,
// surplus ones dropped); style 0 named "Default", every other unnamed one
// "Conditional #%1", counting the unnamed ones from 1.
void NormalizeWaveStyleList(TWaveStyleList& styles);

struct TWaveStyleFileResult
{
    bool ok = false;
    QString error; // the user message when not ok
};

// The style file ("DualWaveStyle" archive, binary or XML). On failure the
// list is left empty and the result says why; a missing file is a failure.
[[nodiscard]] TWaveStyleFileResult ReadWaveStyleFile(const QString& path, TWaveStyleList& styles);
// Through a temporary file renamed over the target.
[[nodiscard]] TWaveStyleFileResult WriteWaveStyleFile(const QString& path, const TWaveStyleList& styles);

// The theme's style file below the settings folder of the palette files;
// with fallBack a missing one answers the built-in copy in the resources.
// Empty without a settings folder.
QString WaveStyleFilePath(int32_t theme, bool fallBack);

struct TWaveStyleLoadResult
{
    // The file that was read, or that failed; empty when there was none.
    QString path;
    // Set when an existing file could not be read: the defaults were loaded.
    QString error;
};

// Loads the theme's list into the process-wide one (defaults when there is
// no file or it cannot be read, with a logged warning for a damaged one),
// then tells the windows to choose their styles again.
TWaveStyleLoadResult LoadWaveStyles(int32_t theme);
// Writes the list into the style file of the current "waveStyle" theme when
// that is the custom theme, or with the developer interface switch on;
// otherwise does nothing. False only when a write failed.
bool SaveWaveStyles();

// The "Theme" settings group's values. A stored 1 reads as 0; -1: none.
int32_t WaveStyleTheme();
void SetWaveStyleTheme(int32_t theme);
int32_t MontageStyleTheme();
void SetMontageStyleTheme(int32_t theme);

// The style signals; the application object forwards them as its own
// signalUpdatedWaveStyle and signalUpdatedWaveStyleCondition.
class TWaveStyleNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Colours or options changed: every audio-file window repaints.
    void signalUpdatedWaveStyle(EChangeScope scope);
    // Conditions changed or another list was loaded: every audio-file
    // window chooses its controls' styles again.
    void signalUpdatedWaveStyleCondition();
};

TWaveStyleNotifier& WaveStyleNotifier();
