#include "source/audio_process/loudness_normalizer.h"

#include "source/audio_process/master_section_plugin_processor.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"

#include "foundation/numbers/number_text.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/style/colors/color_role.h"

#include <QtCore/QCoreApplication>

#include <bit>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr const char* kLoudnessWindowCommand = "ActLoudnessNormalizer";
constexpr const char* kLoudnessPresetCommand = "ActExplicitLoudnessNormalizing";
constexpr uint32_t kLoudnessLinearInDb = 0x001;
constexpr uint32_t kLoudnessLufsUnit = 513; // linear amplitude shown in dB, with the unit LUFS
constexpr uint32_t kLoudnessNumberFlag = 0x200;
constexpr const char* kLoudnessColorCategory = "Loudness Normalizer";

QString LoudnessAudioText(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

QString LoudnessDialogText(const char* text)
{
    return QCoreApplication::translate("LoudnessNormalizer", text);
}

// Runs body; a TException or any other exception becomes an error record
// (a cancel stays silent). False when something was thrown.
template <typename Body>
bool LoudnessGuarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (const TException& error) {
        LogProcessError(error);
    } catch (const std::exception& error) {
        LogProcessError(TException(QString::fromLocal8Bit(error.what()), 0));
    }
    return false;
}

QString LoudnessBold(const QString& text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

QString LoudnessColoured(const QString& text, const QColor& colour)
{
    return LoudnessBold(QStringLiteral("<font color=") + colour.name() + QStringLiteral(">") + text
                        + QStringLiteral("</font>"));
}

// The deviation of a measured loudness factor from the target, in dB.
double LoudnessDeviationDb(double measured, double target)
{
    if (!(measured > 0.0) || !(target > 0.0))
        return std::numeric_limits<double>::infinity();
    return std::abs(std::log(measured / target)) * kNepersToDb;
}

// The process range with its mask made concrete, or nothing to process.
bool LoudnessRunRange(TWave& document, TAudioRange& range, int32_t& channels)
{
    if (!CanApplyProcess(document))
        return false;
    range = GetProcessRange(document);
    if (range.isEmpty())
        return false;
    const uint64_t all = document.channelMask();
    range.channelMask = range.channelMask == 0 || range.channelMask == ~uint64_t(0) ? all : range.channelMask & all;
    channels = std::popcount(range.channelMask);
    return channels > 0;
}

} // namespace

void AppendLevelLine(QString& text, bool twoChannels, const QString& label, double value1, double value2,
                     uint32_t unitFlags, uint32_t formatFlags)
{
    const QString invalid = QStringLiteral("-");
    text += label;
    if (!twoChannels) {
        text += QStringLiteral(" : ") + LevelToString(value1, unitFlags, formatFlags | kLoudnessNumberFlag, invalid);
        return;
    }
    text += QStringLiteral("\n") + LoudnessAudioText("Left") + QStringLiteral(" : ")
        + LevelToString(value1, unitFlags, formatFlags | kLoudnessNumberFlag, invalid);
    text += QStringLiteral("\n") + LoudnessAudioText("Right") + QStringLiteral(" : ")
        + LevelToString(value2, unitFlags, formatFlags | kLoudnessNumberFlag, invalid);
}

QString LoudnessStatisticsReport(const TRmsNormalizerPlugIn& element, const TLoudnessNormalizerConfig& configuration,
                                 int32_t channelCount)
{
    const bool two = channelCount == 2;
    const auto channelValue = [](const std::vector<double>& values, size_t index, bool absolute) {
        if (index >= values.size())
            return 0.0;
        return absolute ? std::abs(values[index]) : values[index];
    };
    const QColor gainColour = FindNamedColor(kLoudnessColorCategory, "Required Gain", QColor(0x20, 0x60, 0xc0));
    const QColor problemColour = FindNamedColor(kLoudnessColorCategory, "Problem", QColor(0xc0, 0x30, 0x20));
    const QColor fineColour = FindNamedColor(kLoudnessColorCategory, "No Processing", QColor(0x20, 0x90, 0x30));

    QString text;
    AppendLevelLine(text, two, LoudnessBold(LoudnessDialogText("DC Offset")),
                    channelValue(element.dcOffsets(), 0, true), channelValue(element.dcOffsets(), 1, true),
                    kLoudnessLinearInDb, 1);
    text += QStringLiteral("\n\n");
    AppendLevelLine(text, false, LoudnessBold(LoudnessDialogText("Loudness")),
                    element.measured() * kLoudnessFactorDisplay, 0.0, kLoudnessLufsUnit, 1);
    text += QStringLiteral("\n\n");
    const QString peaksLabel =
        configuration.peakType == 1 ? LoudnessDialogText("True Peaks") : LoudnessDialogText("Digital Peaks");
    AppendLevelLine(text, two, LoudnessBold(peaksLabel), channelValue(element.peaks(), 0, false),
                    channelValue(element.peaks(), 1, false), kLoudnessLinearInDb, 2);
    text += QStringLiteral("\n\n");

    const double measured = element.measured();
    const double required =
        GainToDb(measured, -144.0) <= -144.0 ? -1.0 : double(float(configuration.DesiredRms / measured));
    AppendLevelLine(text, false,
                    LoudnessColoured(LoudnessDialogText("Required gain for an exact match"), gainColour), required,
                    0.0, kLoudnessLinearInDb, 1);
    text += QStringLiteral("\n\n");

    if (required < 0.0) {
        text += LoudnessColoured(LoudnessDialogText("The specified loudness cannot be achieved by processing."),
                                 problemColour);
    } else if (!element.needsLimiting()) {
        text += LoudnessColoured(LoudnessDialogText("No processing is required."), fineColour);
    } else if (double(configuration.precision) >= LoudnessDeviationDb(measured, configuration.DesiredRms)) {
        text += LoudnessColoured(
            LoudnessDialogText("No processing is required because the loudness lies within the acceptable range."),
            fineColour);
    } else {
        const double reduction =
            configuration.maxPeak / ((configuration.DesiredRms / measured) * element.maxPeak());
        AppendLevelLine(text, false, LoudnessColoured(LoudnessDialogText("Peak limiting is required"), problemColour),
                        reduction, 0.0, kLoudnessLinearInDb, 1);
    }
    return text;
}

QString LoudnessUnmatchedWarning(const TRmsNormalizerPlugIn& element, const TLoudnessNormalizerConfig& configuration)
{
    if (!configuration.warnIfNotMatched || !element.needsLimiting())
        return {};
    if (!(LoudnessDeviationDb(element.measured(), configuration.DesiredRms) > double(configuration.precision)))
        return {};
    QString text = LoudnessAudioText("Target loudness could not be achieved with the desired precision.");
    text += QStringLiteral("\n\n");
    AppendLevelLine(text, false, LoudnessAudioText("Achieved loudness"), element.measured() * kLoudnessFactorDisplay,
                    0.0, kLoudnessLufsUnit, 1);
    return text;
}

bool RunLoudnessNormalizer(QWidget* parent, TWave* document, const TLoudnessNormalizerConfig& configuration,
                           int32_t midSideMode, IProgressObserver* observer)
{
    if (!document || document->doc_isBusy(true, 1))
        return false;
    TAudioRange range;
    int32_t channels = 0;
    if (!LoudnessRunRange(*document, range, channels))
        return false;
    if (midSideMode == 1)
        channels = 2;

    TRmsNormalizerOpcodePack pack;
    pack.config().assignValues(configuration);
    TRmsNormalizerPlugIn element(nullptr, &pack, false);
    TMasterSectionPluginProcessor adaptor(element, &pack, channels, channels, document->audioFormat().sampleRate);

    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(document->audioFormat(), 1);
    if (channels == 1)
        options.format.channelMode = kChannelsMonoMix;
    options.title = LoudnessAudioText("Loudness normalizing");
    options.observer = observer;
    options.dockLocation = TDockLocation();
    options.stereoMode = midSideMode;
    options.commitEmpty = false;
    options.withUndo = true;
    bool delivered = false;
    const bool ran = LoudnessGuarded([&] {
        delivered = ProcessWaveRange(parent, *document, range, adaptor, std::move(options));
    });
    if (!ran || !delivered)
        return false;
    const QString warning = LoudnessUnmatchedWarning(element, pack.config());
    if (!warning.isEmpty())
        ShowWarningMessage(warning, {}, parent);
    return true;
}

bool LoudnessNormalizeFromPreset(QWidget* parent, TWave* document, const QString& presetPath, int32_t midSideMode)
{
    TLoudnessNormalizerConfig configuration;
    if (!configuration.ap_load(presetPath, true, FPresetLoadContexts(kLoadByUser), true))
        return false;
    return RunLoudnessNormalizer(parent, document, configuration, midSideMode);
}

bool RunExplicitLoudnessNormalizerPreset(const QString& path)
{
    TLoudnessNormalizerConfig configuration;
    bool delivered = false;
    LoudnessGuarded([&] {
        RunExplicitPresetOnActiveFile(path, configuration, [&](TWave& document, int32_t mode) {
            delivered = RunLoudnessNormalizer(TMainWorkspace::instance(), &document, configuration, mode);
        });
    });
    return delivered;
}

std::unique_ptr<TRmsNormalizerPlugIn> AnalyseLoudness(QWidget* parent, TWave& document,
                                                      const TLoudnessNormalizerConfig& configuration,
                                                      int32_t midSideMode, IProgressObserver* observer)
{
    TAudioRange range;
    int32_t channels = 0;
    if (!LoudnessRunRange(document, range, channels))
        return nullptr;
    TRmsNormalizerOpcodePack pack;
    pack.config().assignValues(configuration);
    auto element = std::make_unique<TRmsNormalizerPlugIn>(nullptr, &pack, true);
    const int32_t adaptorChannels = midSideMode == 1 ? 2 : channels;
    TMasterSectionPluginProcessor adaptor(*element, &pack, adaptorChannels, adaptorChannels,
                                          document.audioFormat().sampleRate);
    bool succeeded = false;
    const bool ran = LoudnessGuarded([&] {
        succeeded = AnalyseWaveRange(parent, document.currentModel(), range, adaptor, midSideMode,
                                     LoudnessDialogText("Loudness normalizing"), observer);
    });
    if (!ran || !succeeded)
        return nullptr;
    return element;
}

const TProcessPresetRegistration& LoudnessNormalizerPresetRegistration()
{
    static const TProcessPresetRegistration registration(kLoudnessWindowCommand, kLoudnessPresetCommand,
                                                         "TLoudnessNormalizerConfig",
                                                         [] { return new TLoudnessNormalizerConfig(); });
    return registration;
}
