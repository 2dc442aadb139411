#pragma once

// The loudness normalizer process of the audio-file editor: runs of the
// engine over a document's process range (to change the audio, or to
// measure it only), the statistics report that predicts what a run will
// do, the preset command and the registration of the window command
// "ActLoudnessNormalizer" with the preset command
// "ActExplicitLoudnessNormalizing". Main thread.

#include "source/audio_process/loudness_normalizer_engine.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class IProgressObserver;
class QWidget;
class TProcessPresetRegistration;
class TWave;

// Normalizes the document's process range to the preset's target. Nothing
// happens without a document, with a busy one (which says so itself) or
// with nothing to process. A failed run is logged as an error record; a
// cancel is silent; either leaves the document as it was. When the run
// needed limiting and missed the target by more than the tolerance, the
// preset's warning is shown. observer: null for the runner's own progress
// display. True when the result was delivered.
bool RunLoudnessNormalizer(QWidget* parent, TWave* document, const TLoudnessNormalizerConfig& configuration,
                           int32_t midSideMode, IProgressObserver* observer = nullptr);
// Loads a default configuration from the preset file and runs it.
bool LoudnessNormalizeFromPreset(QWidget* parent, TWave* document, const QString& presetPath, int32_t midSideMode);
// The preset command's menu entry on the active audio file.
bool RunExplicitLoudnessNormalizerPreset(const QString& path);

// The analysis passes (DC and analysis) over the document's process range;
// the element holds the measurements. Null when there is nothing to measure,
// or when the run failed (logged) or was cancelled.
std::unique_ptr<TRmsNormalizerPlugIn> AnalyseLoudness(QWidget* parent, TWave& document,
                                                      const TLoudnessNormalizerConfig& configuration,
                                                      int32_t midSideMode, IProgressObserver* observer = nullptr);

// Appends label, then " : " and the value (LevelToString with format flags
// | 0x200, "-" for an invalid value); with twoChannels, lines "Left : ..."
// and "Right : ..." instead.
void AppendLevelLine(QString& text, bool twoChannels, const QString& label, double value1, double value2,
                     uint32_t unitFlags, uint32_t formatFlags);

// The report of the statistics link for an analysed element.
QString LoudnessStatisticsReport(const TRmsNormalizerPlugIn& element, const TLoudnessNormalizerConfig& configuration,
                                 int32_t channelCount);
// The warning after a run, empty when none is due: only a run that needed
// limiting and missed the target by more than the tolerance warns.
QString LoudnessUnmatchedWarning(const TRmsNormalizerPlugIn& element, const TLoudnessNormalizerConfig& configuration);

// The process's row of the preset registration.
const TProcessPresetRegistration& LoudnessNormalizerPresetRegistration();
