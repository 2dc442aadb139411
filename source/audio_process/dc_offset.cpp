#include "source/audio_process/dc_offset.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/process_errors.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "audio_types/channel_layout.h"
#include "audio_types/speaker_names.h"
#include "foundation/numbers/number_text.h"
#include "foundation/system/exception.h"
#include "foundation/text/text_conversion.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The channel setting of a process result that holds one channel.
constexpr int32_t kDcOffsetOneChannel = 3;

QString DcOffsetText(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

uint64_t DcOffsetMask(const TWave& wave, uint64_t mask)
{
    const uint64_t all = wave.channelMask();
    return mask == 0 ? all : mask & all;
}

// 20 x log10 |m| with one decimal and " dB".
QString DcOffsetLevelText(double mean)
{
    return LevelToString(std::abs(mean), 0x001, kNumKeepZeros | 1);
}

QString DcOffsetPercentText(double mean)
{
    return QString::number(DcOffsetPercentage(mean), 'f', 3);
}

} // namespace

double DcOffsetThreshold()
{
    return std::pow(10.0, -90.0 / 20.0);
}

TDcOffsetProcessor::TDcOffsetProcessor(int32_t channels)
    : m_sums(size_t(std::max(channels, 0)), 0.0)
    , m_channels(std::max(channels, 0))
{
}

EProcessResult TDcOffsetProcessor::process(const TProcessBlockView& input, EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    if (size_t(input.channelCount) > m_sums.size())
        m_sums.resize(size_t(input.channelCount), 0.0);
    for (int32_t c = 0; c < input.channelCount; ++c) {
        const double* samples = input.channels[c];
        double sum = 0.0;
        for (int32_t f = 0; f < input.frameCount; ++f)
            sum += samples[f];
        m_sums[size_t(c)] += sum;
    }
    m_frames += input.frameCount;
    return kNeedInput;
}

QList<double> TDcOffsetProcessor::means() const
{
    QList<double> result;
    for (int32_t c = 0; c < m_channels; ++c)
        result.append(m_frames > 0 ? m_sums[size_t(c)] / double(m_frames) : 0.0);
    return result;
}

TDcOffsetRemoverHelper::TDcOffsetRemoverHelper(QList<double> means)
    : m_means(std::move(means))
{
}

EProcessResult TDcOffsetRemoverHelper::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                               EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    const int32_t frames = input.frameCount;
    output.setSize(output.channelCount(), frames);
    const int32_t channels = std::min(output.channelCount(), input.channelCount);
    for (int32_t c = 0; c < channels; ++c) {
        const double mean = m_means.isEmpty() ? 0.0 : m_means[std::min<qsizetype>(c, m_means.size() - 1)];
        const double* in = input.channels[c];
        double* out = output.channel(c);
        for (int32_t f = 0; f < frames; ++f)
            out[f] = in[f] - mean;
    }
    return kOutputReady;
}

QList<double> MeasureDcOffsets(QWidget* parent, TWave& wave, const TAudioRange& range, int32_t editMode)
{
    TDcOffsetProcessor processor(std::popcount(DcOffsetMask(wave, range.channelMask)));
    (void)AnalyseWaveRange(parent, wave.currentModel(), range, processor, editMode, QString(), nullptr);
    return processor.means();
}

void RemoveDcOffsets(QWidget* parent, TWave& wave, const TAudioRange& range, const QList<double>& means,
                     int32_t editMode)
{
    if (wave.doc_isBusy(true, 1))
        return;
    TScopedWaveTransaction transaction(wave, WaveKinds::kDcOffsetRemoved);
    try {
        const int32_t channels = std::popcount(DcOffsetMask(wave, range.channelMask));
        TDcOffsetRemoverHelper remover(means);
        TProcessWaveRangeOptions options;
        options.format = TAudioFileFormatConfig(wave.audioFormat(), 1);
        if (channels == 1)
            options.format.channelMode = kDcOffsetOneChannel;
        options.sampleRate = wave.audioFormat().sampleRate;
        options.channelCount = channels;
        options.title = DcOffsetText("Remove DC Offset");
        options.stereoMode = editMode;
        options.withUndo = true;
        (void)ProcessWaveRange(parent, wave, range, remover, std::move(options));
    } catch (...) {
        transaction.disable();
        throw;
    }
}

double DcOffsetPercentage(double mean)
{
    return std::abs(mean) > DcOffsetThreshold() ? mean * 100.0 : 0.0;
}

QString DcOffsetQuestion(const QList<double>& means, const QStringList& channelNames, bool inSelection)
{
    if (means.size() == 1) {
        QString text = inSelection ? DcOffsetText("DC offset in the selection:") : DcOffsetText("DC offset in the file:");
        text += QStringLiteral("\n\n%1 (%2 %)\n\n").arg(DcOffsetLevelText(means[0]), DcOffsetPercentText(means[0]));
        text += DcOffsetText("Do you want to remove this DC offset?");
        return text;
    }
    QString text = inSelection ? DcOffsetText("DC offsets in the selection:") : DcOffsetText("DC offsets in the file:");
    text += QStringLiteral("<br><table>");
    const QString gap = NonBreakingSpaces(4);
    for (qsizetype k = 0; k < means.size(); ++k) {
        const QString name = k < channelNames.size() ? channelNames[k].toHtmlEscaped() : QString();
        text += QStringLiteral("<tr><td>%1</td><td>%2%3</td><td>%2%4</td></tr>")
                    .arg(name, gap, DcOffsetLevelText(means[k]), QStringLiteral("%1 %").arg(DcOffsetPercentText(means[k])));
    }
    text += QStringLiteral("</table><br><br>");
    text += DcOffsetText("Do you want to remove these DC offsets?");
    text += QStringLiteral("<br>");
    return text;
}

void ReportDcOffset(QWidget* parent, TWave* wave, bool noQuestions, int32_t editMode)
{
    if (!wave || !CanApplyProcess(*wave) || wave->doc_isBusy(true, 1))
        return;
    try {
        const TAudioRange range = GetProcessRange(*wave);
        const bool inSelection = wave->hasSelection();
        const QList<double> means = MeasureDcOffsets(parent, *wave, range, editMode);
        const bool substantial =
            std::any_of(means.begin(), means.end(), [](double mean) { return DcOffsetPercentage(mean) != 0.0; });
        if (!substantial) {
            if (!noQuestions)
                ShowInformationMessage(inSelection
                                           ? DcOffsetText("There is no substantial DC offset in the selection.")
                                           : DcOffsetText("There is no substantial DC offset in the file."),
                                       parent);
            return;
        }
        if (!noQuestions) {
            TChannelLayout layout = wave->audioFormat().channelLayout;
            layout.setChannelMask(DcOffsetMask(*wave, range.channelMask), false);
            QStringList names;
            for (const ESpeaker speaker : layout.speakerMap()->speakers())
                names.append(SpeakerName(speaker));
            if (!AskOkCancel(DcOffsetQuestion(means, names, inSelection), 1, {}, parent))
                return;
        }
        RemoveDcOffsets(parent, *wave, range, means, editMode);
    } catch (const TException& error) {
        LogProcessError(error);
    }
}
