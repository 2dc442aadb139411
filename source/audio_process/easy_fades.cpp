#include "source/audio_process/easy_fades.h"

#include "source/audio_process/mix_processor.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/paste_operations.h"
#include "source/audio_process/range_read_write.h"
#include "source/audio_process/transient_detection.h"

#include "source/audio_engine/fade_curves.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/wave/wave.h"
#include "source/wave/wave_crop.h"
#include "source/wave/wave_model.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/memory_file.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointF>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

struct TEasyFadeShapeNames
{
    const char* internalName;
    const char* label;
};

constexpr std::array<TEasyFadeShapeNames, kFadeShapeCount> kEasyFadeShapeNames{{
    {"linear", QT_TRANSLATE_NOOP("Audio", "Linear")},
    {"sinus", QT_TRANSLATE_NOOP("Audio", "Sinus")},
    {"square_root", QT_TRANSLATE_NOOP("Audio", "Square-Root")},
    {"sinusoid", QT_TRANSLATE_NOOP("Audio", "Sinusoid")},
    {"log", QT_TRANSLATE_NOOP("Audio", "Logarithmic")},
    {"exp", QT_TRANSLATE_NOOP("Audio", "Exponential")},
    {"exp_plus", QT_TRANSLATE_NOOP("Audio", "Exponential+")},
}};

const TEasyFadeShapeNames& EasyFadeShapeNamesOf(int32_t shape)
{
    return kEasyFadeShapeNames[size_t(shape >= 0 && shape < kFadeShapeCount ? shape : kFadeShapeLinear)];
}

class TAutoSetting_Fading final : public TAutoSetting
{
public:
    TAutoSetting_Fading()
        : TAutoSetting(200, "Fading", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        TFadingSettings& settings = FadingSettings();
        settings.fadeIn = reader.readInt(settings.fadeIn, "FadeIn");
        settings.fadeOut = reader.readInt(settings.fadeOut, "FadeOut");
    }
    void write(TArchiveSerializer& writer) override
    {
        const TFadingSettings& settings = FadingSettings();
        writer.writeInt(settings.fadeIn, "FadeIn");
        writer.writeInt(settings.fadeOut, "FadeOut");
    }
};

TAutoSetting_Fading fadingSettingsGroup;

// Up to this many bytes of intermediate samples a fade is done in memory,
// without the runner, its progress display and its files.
constexpr int64_t kEasyFadeInMemoryBytes = 0xffc0;
// The arrangement of a one-channel output.
constexpr int32_t kEasyFadeOneChannel = 3;
constexpr int kEasyFadeMessageMs = 2000;

// The masked channels of the file; 0 (or only bits beyond it) means all of them.
uint64_t EasyFadeChannelMask(const TWave& document, uint64_t mask)
{
    const uint64_t all = document.channelMask();
    const uint64_t inside = mask & all;
    return inside ? inside : all;
}

template <typename T>
struct TEasyFadeSampleFormat;
template <>
struct TEasyFadeSampleFormat<float>
{
    static constexpr int32_t word = kFormatFloat32;
};
template <>
struct TEasyFadeSampleFormat<double>
{
    static constexpr int32_t word = kFormatFloat64;
};

void EasyFadeReadChannel(const TRetainPtr<TWaveModel>& version, const TAudioRange& range,
                         TSampleBuffer<double>* buffer)
{
    ReadVersionRange(version, range, buffer, kStereoLeftRight);
}

void EasyFadeReadChannel(const TRetainPtr<TWaveModel>& version, const TAudioRange& range,
                         TSampleBuffer<float>* buffer)
{
    ReadRangeFloat(version, range, buffer, kStereoLeftRight);
}

// Frames first..first + frames - 1 of each masked channel are read, faded
// and written back as a one-channel in-memory file in the sample type T.
template <typename T>
void EasyFadeChannelsInMemory(TWave& document, uint64_t mask, int64_t first, int64_t frames, bool fadeOut,
                              int32_t shape)
{
    const TRetainPtr<TWaveModel> version = document.currentModel();
    const int32_t fileChannels = version->audioFormat.channelLayout.channelCount;
    const TSamplePattern pattern(TEasyFadeSampleFormat<T>::word, 1, version->audioFormat.sampleRate);
    const QMutexLocker lock(&document.mutex());
    TSampleBuffer<T> buffer;
    for (int32_t c = 0; c < 64; ++c) {
        if (!((mask >> c) & 1))
            continue;
        if (c >= fileChannels)
            break;
        EasyFadeReadChannel(version, TAudioRange({first, first + frames - 1}, uint64_t(1) << c), &buffer);
        if (buffer.channelCount() != 1 || buffer.length() != frames)
            continue;
        auto memory = std::make_unique<TMemoryFile>(int(frames * int64_t(sizeof(T))));
        T* out = reinterpret_cast<T*>(memory->bytes.data());
        const T* in = buffer.channel(0);
        for (int64_t j = 0; j < frames; ++j)
            out[j] = T(EasyFadeGain(shape, fadeOut, j, frames) * double(in[j]));
        const TRetainPtr<TWave> faded =
            TWave::createFromMemory(nullptr, std::move(memory), pattern, BUntitledCopy(true));
        const TAudioSegmentList::Ptr replacement =
            faded ? ChannelList(faded->currentModel()->channelLists, 0) : TAudioSegmentList::Ptr();
        TAudioSegmentList* list = document.writableChannelSegments(c);
        if (!replacement || !list)
            continue;
        list->overwriteList(first, replacement->copyRange(0, frames - 1));
    }
}

// The envelope curve of the icons, with the constants its table is written with.
double EasyFadeIconCurve(int32_t shape, double t)
{
    switch (shape) {
    case kFadeShapeSinus:
        return std::sin(t * std::numbers::pi / 2.0);
    case kFadeShapeSquareRoot:
        return std::sqrt(std::max(t, 0.0));
    case kFadeShapeSinusoid:
        return (1.0 - std::cos(t * std::numbers::pi)) / 2.0;
    case kFadeShapeLogarithmic:
        return std::log(1000.0 * t + 1.0) / 6.9087548;
    case kFadeShapeExponential:
        return t * t;
    case kFadeShapeExponentialPlus:
        return (std::exp(4.6051702 * t) - 1.0) / 99.0;
    default:
        return t;
    }
}

constexpr uint32_t kEasyFadeIconAmplitudeComplement = 0x40000;
constexpr uint32_t kEasyFadeIconPowerComplement = 0x80000;
constexpr uint32_t kEasyFadeIconMeanComplement = 0xC0000;
constexpr uint32_t kEasyFadeIconShapeUnit = 0x100000;

const QHash<QString, int32_t>& EasyFadeIconShapeTable()
{
    static const QHash<QString, int32_t> table = [] {
        QHash<QString, int32_t> names;
        for (int32_t shape = 0; shape < kFadeShapeCount; ++shape)
            names.insert(QString::fromLatin1(kEasyFadeShapeNames[size_t(shape)].internalName), shape);
        return names;
    }();
    return table;
}

} // namespace

QString FadeShapeInternalName(int32_t shape)
{
    return QString::fromLatin1(EasyFadeShapeNamesOf(shape).internalName);
}

QString FadeShapeLabel(int32_t shape)
{
    return QCoreApplication::translate("Audio", EasyFadeShapeNamesOf(shape).label);
}

TFadingSettings& FadingSettings()
{
    static TFadingSettings settings;
    return settings;
}

int32_t ResolveFadeShape(int32_t shape, bool fadeOut)
{
    if (shape != kFadeShapeDefault)
        return shape;
    return fadeOut ? FadingSettings().fadeOut : FadingSettings().fadeIn;
}

double EasyFadeGain(int32_t shape, bool fadeOut, int64_t index, int64_t length)
{
    if (length <= 0)
        return 1.0;
    const double t = double(index) / double(length);
    return FadeCurveValue(EFadeCurve(shape), fadeOut ? 1.0 - t : t);
}

EProcessResult TEasyFadeProcessor::process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                                           EProcessInput flag)
{
    if (flag == kEndOfInput)
        return kFinished;
    const int32_t frames = input.frameCount;
    if (frames <= 0)
        return kOutputReady;
    output.setSize(input.channelCount, frames);
    // One curve value per frame, whatever the channel count.
    m_blockGains.resize(size_t(frames));
    for (int32_t k = 0; k < frames; ++k)
        m_blockGains[size_t(k)] = EasyFadeGain(shape, fadeOut != 0, position + k, length);
    for (int32_t c = 0; c < input.channelCount; ++c) {
        const double* in = input.channels[c];
        double* out = output.channel(c);
        for (int32_t k = 0; k < frames; ++k)
            out[k] = m_blockGains[size_t(k)] * in[k];
    }
    position += frames;
    return kOutputReady;
}

bool ApplyFade(QWidget* owner, TWave& document, const TAudioRange& range, bool fadeOut, int32_t shape,
               int32_t midSideMode)
{
    if (range.first > range.last)
        return false;
    shape = ResolveFadeShape(shape, fadeOut);
    const uint64_t mask = EasyFadeChannelMask(document, range.channelMask);
    const int64_t frames = range.last - range.first + 1;

    if (midSideMode == 0) {
        const int32_t bits = NumBitsInTempFiles();
        const int64_t bytes = int64_t(std::popcount(mask)) * (std::abs(bits) / 8) * frames;
        if (bytes <= kEasyFadeInMemoryBytes) {
            const int64_t fileLength = document.length();
            if (range.first < 0 || range.last > fileLength - 1)
                return false;
            const int64_t n = std::min(frames, fileLength);
            if (n <= 3)
                return true;
            if (bits == -64)
                EasyFadeChannelsInMemory<double>(document, mask, range.first, n, fadeOut, shape);
            else
                EasyFadeChannelsInMemory<float>(document, mask, range.first, n, fadeOut, shape);
            return true;
        }
    }

    TEasyFadeProcessor processor(frames, shape, fadeOut);
    TProcessWaveRangeOptions options;
    options.format = TAudioFileFormatConfig(document.audioFormat(), 1);
    if (std::popcount(mask) == 1)
        options.format.channelMode = kEasyFadeOneChannel;
    options.title = fadeOut ? QCoreApplication::translate("Audio", "Fade Out")
                            : QCoreApplication::translate("Audio", "Fade In");
    options.stereoMode = midSideMode;
    return ProcessWaveRange(owner, document, range, processor, std::move(options));
}

bool CrossFadeInsert(QWidget* owner, TWave& destination, const TAudioRange& destinationRange, int32_t shape,
                     TWave& source, TAudioRange::TRange sourceRange, int32_t midSideMode)
{
    const TDocumentLocker locker(&destination);
    TScopedWaveTransaction transaction(destination, WaveKinds::kAudioCrossfaded);
    const uint64_t mask = EasyFadeChannelMask(destination, destinationRange.channelMask);
    if (midSideMode == 1 && std::popcount(mask) == 1) {
        ShowTempInfoMessage(QCoreApplication::translate(
                                "Audio", "This tool can't be used in Mid/Side edit mode, on a single channel"),
                            kEasyFadeMessageMs);
        transaction.disable();
        return false;
    }
    const int64_t first = destinationRange.first;
    const int64_t last = destinationRange.last;
    const int64_t length = last - first + 1;
    if (last <= first || sourceRange.first < 0 || sourceRange.second - sourceRange.first + 1 < length) {
        transaction.disable();
        return false;
    }

    // Every way out but success puts this back, so that a half-made
    // crossfade never reaches the file or its history.
    const TRetainPtr<TWaveModel> before = destination.currentModel();
    const auto restore = [&] {
        const QMutexLocker lock(&destination.mutex());
        CopyWaveVersionData(transaction.writableModel(), *before);
        transaction.disable();
    };
    try {
        const TRetainPtr<TWave> incoming = TWave::createCopyOfRange(
            nullptr, QString(), source, TAudioRange(sourceRange, uint64_t(0)), std::popcount(mask) == 2);
        // Mid/side with both channels fades as left/right: one gain on both
        // channels gives the same result in either domain.
        if (!incoming || !ApplyFade(owner, destination, TAudioRange({first, last}, mask), true, shape, 0)) {
            restore();
            return false;
        }
        bool fadedIn = false;
        {
            TScopedWaveTransaction incomingEdit(*incoming, WaveKinds::kFadeIn);
            fadedIn = ApplyFade(owner, *incoming, TAudioRange({0, length - 1}, incoming->editChannelMask()), false,
                                shape, 0);
        }
        if (!fadedIn) {
            restore();
            return false;
        }
        const TAudioRange mixed = MixClipboardIntoWave(owner, destination, {first, mask}, 1.0f,
                                                       incoming->currentModel(), TAudioRange({0, length - 1}), 1.0f);
        if (mixed.isEmpty()) {
            restore();
            return false;
        }
        if (sourceRange.second >= sourceRange.first + length) {
            // The rest comes from the copy, which already made a mono source
            // two channels for a pair, as the faded part was.
            const TAudioRange rest({length, sourceRange.second - sourceRange.first}, incoming->channelMask());
            if (!PasteAudioRange(destination, TPasteFlags(), *incoming, rest, {last + 1, mask}, TCrossfadeSpec(),
                                 false)) {
                restore();
                return false;
            }
        }
        const QMutexLocker lock(&destination.mutex());
        TWave::equalizeChannelLengths(destination.writableModel(), false);
    } catch (...) {
        restore();
        throw;
    }
    return true;
}

float FadeIconShapeValue(uint32_t shapeWord, double t)
{
    const int32_t shape = int32_t((shapeWord >> 20) & 0x1f);
    const uint32_t mode = shapeWord & kEasyFadeIconMeanComplement;
    double value = 0.0;
    if (mode == 0) {
        value = EasyFadeIconCurve(shape, t);
    } else {
        const double mirrored = std::clamp(EasyFadeIconCurve(shape, 1.0 - t), 0.0, 1.0);
        const double amplitude = 1.0 - mirrored;
        const double power = std::sqrt(std::max(1.0 - mirrored * mirrored, 0.0));
        value = mode == kEasyFadeIconAmplitudeComplement ? amplitude
              : mode == kEasyFadeIconPowerComplement     ? power
                                                     : (amplitude + power) / 2.0;
    }
    if (!(value > 0.0))
        return 0.0f;
    return float(std::min(value, 1.0));
}

QPixmap DrawFadeIcon(const QString& name, int size)
{
    const bool fadeIn = name.startsWith(QLatin1String("@fade_in_"));
    QString rest = name.mid(fadeIn ? 9 : 10);
    uint32_t mode = 0;
    if (rest.endsWith(QLatin1String("_ep"))) {
        mode = kEasyFadeIconPowerComplement;
        rest.chop(3);
    } else if (rest.endsWith(QLatin1String("_ea"))) {
        mode = kEasyFadeIconAmplitudeComplement;
        rest.chop(3);
    } else if (rest.endsWith(QLatin1String("_mid"))) {
        mode = kEasyFadeIconMeanComplement;
        rest.chop(4);
    }
    const uint32_t shapeWord = mode | uint32_t(EasyFadeIconShapeTable().value(rest, kFadeShapeLinear)) * kEasyFadeIconShapeUnit;

    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const int steps = 4 * size - 16;
    if (steps <= 0 || pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(Qt::black, size * 0.01 + 1.1, Qt::SolidLine, Qt::RoundCap));
    const double height = size - 4;
    QPointF previous;
    for (int i = 0; i <= steps; ++i) {
        const double step = double(i) / double(steps);
        const double value = FadeIconShapeValue(shapeWord, fadeIn ? step : 1.0 - step);
        const QPointF point(2.0 + i / 4.0, height + 2.0 - height * value);
        if (i > 0)
            painter.drawLine(previous, point);
        previous = point;
    }
    return pixmap;
}

void InstallEasyFadeHooks()
{
    SetCropFade([](TWave& wave, const TAudioRange& range, int32_t shape, bool fadeIn) {
        (void)ApplyFade(TMainWorkspace::instance(), wave, range, !fadeIn, shape, 0);
    });
}
