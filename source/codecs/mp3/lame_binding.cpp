#include "source/codecs/mp3/lame_binding.h"

#include "foundation/folders/library_path.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_forms.h"
#include "foundation/text/any_string_view.h"
#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QMutexLocker>

#include <lame/lame.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kLameFileName = "libmp3lame.so.0";

// The BladeEnc exports, when the library has them.
using BeInitStream = uint32_t (*)(TBeConfig*, uint32_t*, uint32_t*, void**);
using BeEncodeChunk = uint32_t (*)(void*, uint32_t, const int16_t*, uint8_t*, uint32_t*);
using BeDeinitStream = uint32_t (*)(void*, uint8_t*, uint32_t*);
using BeCloseStream = uint32_t (*)(void*);
using BeVersion = void (*)(uint8_t*);

struct TLameLibrary
{
    std::unique_ptr<QLibrary> library;
    BeInitStream beInitStream = nullptr;
    BeEncodeChunk beEncodeChunk = nullptr;
    BeDeinitStream beDeinitStream = nullptr;
    BeCloseStream beCloseStream = nullptr;
    BeVersion beVersion = nullptr;
#define KZ_LAME_FUNCTION(name) decltype(&::name) name = nullptr;
    KZ_LAME_FUNCTION(get_lame_version_numerical)
    KZ_LAME_FUNCTION(lame_get_num_channels)
    KZ_LAME_FUNCTION(lame_get_version)
    KZ_LAME_FUNCTION(lame_init_params)
    KZ_LAME_FUNCTION(lame_set_quality)
    KZ_LAME_FUNCTION(lame_set_disable_reservoir)
    KZ_LAME_FUNCTION(lame_set_VBR_max_bitrate_kbps)
    KZ_LAME_FUNCTION(lame_set_VBR_min_bitrate_kbps)
    KZ_LAME_FUNCTION(lame_set_extension)
    KZ_LAME_FUNCTION(lame_set_error_protection)
    KZ_LAME_FUNCTION(lame_set_original)
    KZ_LAME_FUNCTION(lame_set_copyright)
    KZ_LAME_FUNCTION(lame_set_strict_ISO)
    KZ_LAME_FUNCTION(lame_set_out_samplerate)
    KZ_LAME_FUNCTION(lame_get_VBR_mean_bitrate_kbps)
    KZ_LAME_FUNCTION(lame_set_VBR_mean_bitrate_kbps)
    KZ_LAME_FUNCTION(lame_set_brate)
    KZ_LAME_FUNCTION(lame_set_VBR_q)
    KZ_LAME_FUNCTION(lame_set_force_ms)
    KZ_LAME_FUNCTION(lame_set_num_channels)
    KZ_LAME_FUNCTION(lame_set_mode)
    KZ_LAME_FUNCTION(lame_set_VBR)
    KZ_LAME_FUNCTION(lame_set_preset)
    KZ_LAME_FUNCTION(lame_set_bWriteVbrTag)
    KZ_LAME_FUNCTION(lame_set_in_samplerate)
    KZ_LAME_FUNCTION(lame_init)
    KZ_LAME_FUNCTION(lame_encode_buffer_interleaved)
    KZ_LAME_FUNCTION(lame_encode_buffer)
    KZ_LAME_FUNCTION(lame_encode_flush)
    KZ_LAME_FUNCTION(lame_close)
    KZ_LAME_FUNCTION(lame_get_bWriteVbrTag)
    KZ_LAME_FUNCTION(lame_get_lametag_frame)
#undef KZ_LAME_FUNCTION
    bool emulationComplete = false;
};

TLameLibrary g_lame;
bool g_lameLoadTried = false;
std::mutex g_lameOverrideMutex;
std::optional<QString> g_lameOverride;

template <typename T>
void ResolveLame(QLibrary& library, T& function, const char* name)
{
    function = reinterpret_cast<T>(library.resolve(name));
}

// An emulated stream: the lame handle and what the BladeEnc calls need of it.
struct TEmulatedStream
{
    lame_global_flags* flags = nullptr;
    bool mono = false;
    bool vbrTag = false;
};

void WarnUnknownVbrMethod(int32_t method)
{
    static std::once_flag once;
    std::call_once(once, [method] {
        qCWarning(LogAudioFileFormat).noquote()
            << QStringLiteral("beInitStream (%1): unknown VBR method %2").arg(__LINE__).arg(method);
    });
}

void ApplyPresetTable(lame_global_flags* flags, int32_t preset)
{
    TLameLibrary& l = g_lame;
    const auto mono = [&](int value) {
        l.lame_set_mode(flags, MONO);
        l.lame_set_preset(flags, value);
    };
    switch (preset) {
    case 1: l.lame_set_quality(flags, 9); break;
    case 2: l.lame_set_quality(flags, 2); break;
    case 3:
    case 5000: mono(56); break;
    case 4: l.lame_set_preset(flags, 1000); break;
    case 5: l.lame_set_quality(flags, 0); break;
    case 6: l.lame_set_preset(flags, 1001); break;
    case 7: l.lame_set_preset(flags, 1004); break;
    case 8: l.lame_set_preset(flags, 1002); break;
    case 9: l.lame_set_preset(flags, 1005); break;
    case 10: l.lame_set_preset(flags, 1003); break;
    case 13: l.lame_set_preset(flags, 1006); break;
    case 14: l.lame_set_preset(flags, 1007); break;
    case 1000: mono(16); break;
    case 2000: mono(24); break;
    case 3000: mono(40); break;
    case 4000:
    case 6000:
    case 7000: l.lame_set_preset(flags, 112); break;
    case 8000: l.lame_set_preset(flags, 160); break;
    case 9000: l.lame_set_preset(flags, 192); break;
    case 10000: l.lame_set_preset(flags, 256); break;
    default: break;
    }
}

uint32_t EmulatedInitStream(TBeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputSize, void** stream)
{
    TLameLibrary& l = g_lame;
    if (!l.emulationComplete || !config)
        return kBeErrInvalidFormatParameters;
    lame_global_flags* flags = l.lame_init();
    if (!flags)
        return kBeErrInvalidFormatParameters;
    auto emulated = std::make_unique<TEmulatedStream>();
    emulated->flags = flags;
    const auto fail = [&](uint32_t error) {
        l.lame_close(flags); // always closed, whatever it holds
        return error;
    };
    l.lame_set_in_samplerate(flags, int(config->sampleRate));
    l.lame_set_bWriteVbrTag(flags, 0);
    int32_t preset = config->preset;
    if (preset == 11) {
        preset = std::clamp(int32_t(config->abrBitRate / 1000), 8, 320);
        ApplyPresetTable(flags, preset);
    } else if (preset == 12) {
        l.lame_set_preset(flags, int(config->bitRate));
        l.lame_set_VBR(flags, vbr_off);
        ApplyPresetTable(flags, preset);
    } else {
        if (preset < 6) {
            switch (config->mode) {
            case 0: l.lame_set_mode(flags, STEREO); l.lame_set_num_channels(flags, 2); break;
            case 1: l.lame_set_mode(flags, JOINT_STEREO); l.lame_set_num_channels(flags, 2); break;
            case 2:
                l.lame_set_mode(flags, JOINT_STEREO);
                l.lame_set_force_ms(flags, 1);
                l.lame_set_num_channels(flags, 2);
                break;
            case 3:
                l.lame_set_mode(flags, MONO);
                l.lame_set_num_channels(flags, 1);
                emulated->mono = true;
                break;
            default: return fail(kBeErrInvalidFormatParameters);
            }
        }
        if (config->enableVbr) {
            l.lame_set_VBR_q(flags, config->vbrQuality);
            switch (config->vbrMethod) {
            case 1: l.lame_set_VBR(flags, vbr_rh); break;
            case 4: l.lame_set_VBR(flags, vbr_abr); break;
            case -1: l.lame_set_VBR(flags, vbr_off); break;
            case 0:
            case 2:
            case 3: l.lame_set_VBR(flags, vbr_mtrh); break;
            default: WarnUnknownVbrMethod(config->vbrMethod); break;
            }
        } else {
            l.lame_set_VBR(flags, vbr_off);
        }
        l.lame_set_brate(flags, int(config->bitRate));
        if (config->abrBitRate != 0) {
            l.lame_set_VBR(flags, vbr_abr);
            l.lame_set_VBR_mean_bitrate_kbps(flags, std::clamp(int((config->abrBitRate + 500) / 1000), 8, 320));
        }
        if (preset != -1)
            ApplyPresetTable(flags, preset);
    }
    if (config->resampleRate != 0)
        l.lame_set_out_samplerate(flags, int(config->resampleRate));
    if (config->mode == 3) {
        l.lame_set_mode(flags, MONO);
        emulated->mono = true;
    }
    l.lame_set_strict_ISO(flags, config->strictIso);
    if (config->copyright)
        l.lame_set_copyright(flags, 1);
    l.lame_set_original(flags, config->original);
    l.lame_set_error_protection(flags, config->crc);
    l.lame_set_extension(flags, config->privateBit);
    if (config->bitRate != 0)
        l.lame_set_VBR_min_bitrate_kbps(flags, int(config->bitRate));
    if (config->maxBitRate != 0)
        l.lame_set_VBR_max_bitrate_kbps(flags, int(config->maxBitRate));
    if (config->noReservoir)
        l.lame_set_disable_reservoir(flags, 1);
    l.lame_set_bWriteVbrTag(flags, config->writeVbrHeader ? 1 : 0);
    emulated->vbrTag = config->writeVbrHeader != 0;
    const int low = config->quality & 0xFF;
    const int high = config->quality >> 8;
    if (low + high == 255)
        l.lame_set_quality(flags, low);
    if (const int result = l.lame_init_params(flags); result != 0)
        return fail(uint32_t(result));
    const int channels = std::max(1, l.lame_get_num_channels(flags));
    const uint32_t chunk = uint32_t(channels) * (l.lame_get_version(flags) == 0 ? 576u : 1152u);
    if (samplesPerChunk)
        *samplesPerChunk = chunk;
    if (outputSize)
        *outputSize = uint32_t(double(chunk / uint32_t(channels)) * 1.25 + 7200.0);
    *stream = emulated.release();
    return 0;
}

uint32_t EmulatedEncodeChunk(void* stream, uint32_t samples, const int16_t* interleaved, uint8_t* output,
                             uint32_t* written)
{
    TLameLibrary& l = g_lame;
    auto* emulated = static_cast<TEmulatedStream*>(stream);
    if (written)
        *written = 0;
    if (!emulated)
        return kBeErrEncoding;
    const int channels = std::max(1, l.lame_get_num_channels(emulated->flags));
    int frames = int(samples) / channels;
    if (emulated->mono && samples == 2304)
        frames /= 2;
    // The output area holds the size beInitStream named for a chunk.
    const int capacity = int(double(frames) * 1.25 + 7200.0);
    const int result = emulated->mono
        ? l.lame_encode_buffer(emulated->flags, interleaved, interleaved, frames, output, capacity)
        : l.lame_encode_buffer_interleaved(emulated->flags, const_cast<short*>(interleaved), frames, output,
                                           capacity);
    if (result < 0)
        return kBeErrEncoding;
    if (written)
        *written = uint32_t(result);
    return 0;
}

QString SystemLibraryCandidate()
{
    for (const char* folder : {"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        const QString path = QString::fromUtf8(folder) + u'/' + QString::fromUtf8(kLameFileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace

QString FindLameLibrary()
{
    {
        std::lock_guard lock(g_lameOverrideMutex);
        if (g_lameOverride)
            return *g_lameOverride;
    }
    const QString name = QString::fromUtf8(kLameFileName);
    for (const QString& path : QStringList{SystemFolderPath(name), ProgramFolderPath().toSystemPath() + u'/' + name}) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return SystemLibraryCandidate();
}

void SetLameLibraryOverride(std::optional<QString> path)
{
    std::lock_guard lock(g_lameOverrideMutex);
    g_lameOverride = std::move(path);
}

bool IsLameAvailable()
{
    static const bool available = !FindLameLibrary().isEmpty();
    return available;
}

bool LoadLame()
{
    QMutexLocker lock(&GlobalContextMutex());
    if (g_lameLoadTried)
        return g_lame.library != nullptr;
    g_lameLoadTried = true;
    const QString path = FindLameLibrary();
    if (path.isEmpty())
        return false;
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        return false;
    TLameLibrary& l = g_lame;
    if (library->resolve("beEncodeChunk")) {
        ResolveLame(*library, l.beInitStream, "beInitStream");
        ResolveLame(*library, l.beEncodeChunk, "beEncodeChunk");
        ResolveLame(*library, l.beDeinitStream, "beDeinitStream");
        ResolveLame(*library, l.beCloseStream, "beCloseStream");
        ResolveLame(*library, l.beVersion, "beVersion");
    } else {
#define KZ_RESOLVE(name) ResolveLame(*library, l.name, #name);
        KZ_RESOLVE(get_lame_version_numerical)
        KZ_RESOLVE(lame_get_num_channels)
        KZ_RESOLVE(lame_get_version)
        KZ_RESOLVE(lame_init_params)
        KZ_RESOLVE(lame_set_quality)
        KZ_RESOLVE(lame_set_disable_reservoir)
        KZ_RESOLVE(lame_set_VBR_max_bitrate_kbps)
        KZ_RESOLVE(lame_set_VBR_min_bitrate_kbps)
        KZ_RESOLVE(lame_set_extension)
        KZ_RESOLVE(lame_set_error_protection)
        KZ_RESOLVE(lame_set_original)
        KZ_RESOLVE(lame_set_copyright)
        KZ_RESOLVE(lame_set_strict_ISO)
        KZ_RESOLVE(lame_set_out_samplerate)
        KZ_RESOLVE(lame_get_VBR_mean_bitrate_kbps)
        KZ_RESOLVE(lame_set_VBR_mean_bitrate_kbps)
        KZ_RESOLVE(lame_set_brate)
        KZ_RESOLVE(lame_set_VBR_q)
        KZ_RESOLVE(lame_set_force_ms)
        KZ_RESOLVE(lame_set_num_channels)
        KZ_RESOLVE(lame_set_mode)
        KZ_RESOLVE(lame_set_VBR)
        KZ_RESOLVE(lame_set_preset)
        KZ_RESOLVE(lame_set_bWriteVbrTag)
        KZ_RESOLVE(lame_set_in_samplerate)
        KZ_RESOLVE(lame_init)
        KZ_RESOLVE(lame_encode_buffer_interleaved)
        KZ_RESOLVE(lame_encode_buffer)
        KZ_RESOLVE(lame_encode_flush)
        KZ_RESOLVE(lame_close)
        KZ_RESOLVE(lame_get_bWriteVbrTag)
        KZ_RESOLVE(lame_get_lametag_frame)
#undef KZ_RESOLVE
        l.emulationComplete = l.lame_init && l.lame_init_params && l.lame_close && l.lame_encode_buffer
            && l.lame_encode_buffer_interleaved && l.lame_encode_flush && l.lame_get_num_channels
            && l.lame_get_version && l.lame_set_in_samplerate && l.lame_set_bWriteVbrTag && l.lame_set_mode
            && l.lame_set_num_channels && l.lame_set_VBR && l.lame_set_VBR_q && l.lame_set_brate
            && l.lame_set_preset && l.lame_set_quality && l.lame_set_force_ms && l.lame_set_out_samplerate
            && l.lame_set_strict_ISO && l.lame_set_copyright && l.lame_set_original && l.lame_set_error_protection
            && l.lame_set_extension && l.lame_set_VBR_min_bitrate_kbps && l.lame_set_VBR_max_bitrate_kbps
            && l.lame_set_disable_reservoir && l.lame_set_VBR_mean_bitrate_kbps
            && l.get_lame_version_numerical;
    }
    l.library = std::move(library);
    return true;
}

bool LameHasBladeInterface()
{
    return g_lame.beEncodeChunk != nullptr;
}

uint32_t beInitStream(TBeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputSize, void** stream)
{
    if (!stream)
        return kBeErrInvalidFormatParameters;
    *stream = nullptr;
    if (g_lame.beInitStream)
        return g_lame.beInitStream(config, samplesPerChunk, outputSize, stream);
    return EmulatedInitStream(config, samplesPerChunk, outputSize, stream);
}

uint32_t beEncodeChunk(void* stream, uint32_t samples, const int16_t* interleaved, uint8_t* output,
                       uint32_t* written)
{
    if (g_lame.beEncodeChunk)
        return g_lame.beEncodeChunk(stream, samples, interleaved, output, written);
    return EmulatedEncodeChunk(stream, samples, interleaved, output, written);
}

uint32_t beDeinitStream(void* stream, uint8_t* output, uint32_t* written)
{
    if (g_lame.beDeinitStream)
        return g_lame.beDeinitStream(stream, output, written);
    if (written)
        *written = 0;
    auto* emulated = static_cast<TEmulatedStream*>(stream);
    if (!emulated)
        return kBeErrEncoding;
    const int result = g_lame.lame_encode_flush(emulated->flags, output, 7200);
    if (result < 0)
        return kBeErrEncoding;
    if (written)
        *written = uint32_t(result);
    return 0;
}

QByteArray LameTagFrame(void* stream)
{
    auto* emulated = static_cast<TEmulatedStream*>(stream);
    if (g_lame.beEncodeChunk || !emulated || !emulated->vbrTag || !g_lame.lame_get_lametag_frame)
        return {};
    const size_t size = g_lame.lame_get_lametag_frame(emulated->flags, nullptr, 0);
    if (size == 0 || size > 65536)
        return {};
    QByteArray frame(qsizetype(size), '\0');
    const size_t got =
        g_lame.lame_get_lametag_frame(emulated->flags, reinterpret_cast<unsigned char*>(frame.data()), size);
    frame.truncate(qsizetype(got));
    return frame;
}

uint32_t beCloseStream(void* stream)
{
    if (g_lame.beCloseStream)
        return g_lame.beCloseStream(stream);
    auto* emulated = static_cast<TEmulatedStream*>(stream);
    if (!emulated)
        return kBeErrEncoding;
    // Closed whatever its VBR tag flag says: the handle is never kept.
    g_lame.lame_close(emulated->flags);
    delete emulated;
    return 0;
}

bool beVersion(uint8_t* major, uint8_t* minor)
{
    if (g_lame.beVersion) {
        uint8_t record[512] = {};
        g_lame.beVersion(record);
        *major = record[2];
        *minor = record[3];
        return true;
    }
    if (!g_lame.get_lame_version_numerical)
        return false;
    lame_version_t version{};
    g_lame.get_lame_version_numerical(&version);
    *major = uint8_t(version.major);
    *minor = uint8_t(version.minor);
    return true;
}

TLameEncoderAdapter::TLameEncoderAdapter(int32_t sampleRate, int32_t channels, int32_t method, bool floatInput,
                                         QString name)
    : m_name(std::move(name))
    , m_channels(channels)
    , m_floatInput(floatInput)
{
    m_config.config = kBeConfigLame;
    m_config.structVersion = 1;
    m_config.structSize = sizeof(TBeConfig);
    m_config.sampleRate = uint32_t(sampleRate);
    m_config.preset = method == 2 ? 2 : 0;
    m_config.mpegVersion = 1;
    m_config.emphasis = 0;
}

TLameEncoderAdapter::~TLameEncoderAdapter()
{
    if (m_started && !m_flushed) {
        uint32_t dropped = 0;
        std::vector<uint8_t> scratch(8192);
        beDeinitStream(m_stream, scratch.data(), &dropped);
    }
    if (m_started)
        beCloseStream(m_stream);
}

int32_t TLameEncoderAdapter::applyFlags(const TMp3EncoderFlags& flags, uint8_t shortFrames)
{
    m_config.maxBitRate = 320;
    m_config.crc = flags.errorProtection;
    m_config.privateBit = flags.privateBit;
    m_config.copyright = flags.copyright;
    m_config.original = flags.original;
    m_config.writeVbrHeader = 0;
    m_config.abrBitRate = 0;
    m_config.vbrMethod = 0;
    m_config.noReservoir = 1;
    if (m_channels == 1)
        m_config.mode = 3;
    else if (flags.intensityStereo || flags.stereoSwitch2 || flags.stereoSwitch3)
        m_config.mode = 1;
    else
        m_config.mode = 0;
    m_shortFrames = shortFrames;
    return 1;
}

int32_t TLameEncoderAdapter::applyFormat(const int32_t format[5])
{
    m_config.resampleRate = uint32_t(format[0]);
    const int32_t quality = format[4];
    m_config.enableVbr = quality != 0 ? 1 : 0;
    // LAME's tag frame ("Xing", or "Info" at a constant rate) names the
    // encoder delay and padding: without it every decoder returns the audio
    // shifted by the delay and longer than written.
    m_config.writeVbrHeader = 1;
    if (quality != 0) {
        m_config.vbrQuality = (100 - quality) / 10;
        m_config.bitRate = m_config.vbrQuality <= 5 ? 128 : 64;
    } else {
        m_config.vbrQuality = 0;
        m_config.bitRate = uint32_t(format[3] / 1000);
    }
    if (m_channels == 2) {
        switch (format[1]) {
        case 1: m_config.mode = 3; break;
        case 3: m_config.mode = 1; break;
        case 4: m_config.mode = 2; break;
        default: break;
        }
    }
    return 1;
}

int32_t TLameEncoderAdapter::finalise()
{
    if (m_started)
        return int32_t(m_outputSize);
    if (beInitStream(&m_config, &m_samplesPerChunk, &m_outputSize, &m_stream) != 0 || m_samplesPerChunk == 0)
        return -1;
    m_samples.assign(m_samplesPerChunk, 0);
    m_output.assign(m_outputSize, 0);
    m_started = true;
    return int32_t(m_outputSize);
}

int32_t TLameEncoderAdapter::encodeBuffered(uint8_t* output)
{
    if (m_buffered == 0)
        return 0;
    uint32_t written = 0;
    if (beEncodeChunk(m_stream, m_buffered, m_samples.data(), m_output.data(), &written) != 0)
        return -1;
    m_buffered = 0;
    std::memcpy(output, m_output.data(), written);
    return int32_t(written);
}

int32_t TLameEncoderAdapter::encode(const void* samples, int32_t size, int32_t* consumed, uint8_t* output)
{
    if (consumed)
        *consumed = 0;
    if (!m_started || !output || size < 0)
        return -1;
    if (size == 0) {
        if (m_flushed)
            return 0;
        const int32_t bytes = encodeBuffered(output);
        if (bytes < 0)
            return -1;
        uint32_t tail = 0;
        if (beDeinitStream(m_stream, output + bytes, &tail) != 0)
            return -1;
        m_flushed = true;
        m_tagFrame = LameTagFrame(m_stream);
        return bytes + int32_t(tail);
    }
    if (m_flushed || !samples)
        return -1;
    const int32_t bytesPerSample = m_floatInput ? 4 : 2;
    m_inputCopy.assign(static_cast<const uint8_t*>(samples), static_cast<const uint8_t*>(samples) + size);
    int32_t count = size / bytesPerSample;
    bool averaged = false;
    if (m_channels == 2 && m_config.mode == 3) {
        count /= 2;
        averaged = true;
        for (int32_t i = 0; i < count; ++i) {
            if (m_floatInput) {
                float pair[2];
                std::memcpy(pair, m_inputCopy.data() + size_t(i) * 8, 8);
                const float mean = (pair[0] + pair[1]) * 0.5f;
                std::memcpy(m_inputCopy.data() + size_t(i) * 4, &mean, 4);
            } else {
                int16_t pair[2];
                std::memcpy(pair, m_inputCopy.data() + size_t(i) * 4, 4);
                const int16_t mean = int16_t((int32_t(pair[0]) + int32_t(pair[1])) / 2);
                std::memcpy(m_inputCopy.data() + size_t(i) * 2, &mean, 2);
            }
        }
    }
    const int32_t room = int32_t(m_samplesPerChunk - m_buffered);
    const int32_t taken = std::min(count, room);
    for (int32_t i = 0; i < taken; ++i) {
        int16_t value = 0;
        if (m_floatInput) {
            float sample = 0.0f;
            std::memcpy(&sample, m_inputCopy.data() + size_t(i) * 4, 4);
            value = int16_t(std::clamp(sample, -32768.0f, 32767.0f)); // truncation toward zero
        } else {
            std::memcpy(&value, m_inputCopy.data() + size_t(i) * 2, 2);
        }
        m_samples[m_buffered + uint32_t(i)] = value;
    }
    m_buffered += uint32_t(taken);
    if (consumed)
        *consumed = taken * bytesPerSample * (averaged ? 2 : 1);
    if (m_buffered < m_samplesPerChunk)
        return 0;
    return encodeBuffered(output);
}

QByteArray TLameEncoderAdapter::versionText()
{
    uint8_t major = 0, minor = 0;
    if (!beVersion(&major, &minor))
        return {};
    return QByteArray::number(major) + '.' + QByteArray::number(minor);
}

const std::vector<int32_t>& TLameEncoderAdapter::formatList()
{
    if (!m_formats.empty())
        return m_formats;
    static constexpr int32_t lowRates[] = {8000, 11025, 12000, 16000, 22050, 24000};
    static constexpr int32_t highRates[] = {32000, 44100, 48000};
    static constexpr int32_t lowBitRates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int32_t highBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    m_formats.push_back(0);
    const auto add = [this](int32_t rate, const int32_t* bitRates) {
        for (int32_t mode : {1, 2, 4}) {
            for (int i = 0; i < 14; ++i) {
                if (uint32_t(rate) > m_config.sampleRate || (m_channels != 2 && mode != 1))
                    continue;
                m_formats.insert(m_formats.end(), {rate, mode, 2, bitRates[i] * 1000, 0});
                ++m_formats[0];
            }
        }
    };
    for (int32_t rate : lowRates)
        add(rate, lowBitRates);
    for (int32_t rate : highRates)
        add(rate, highBitRates);
    return m_formats;
}
