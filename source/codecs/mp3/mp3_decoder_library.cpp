#include "source/codecs/mp3/mp3_decoder_library.h"

#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QMutexLocker>

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>

struct TMp3Decoder
{
    mpg123_handle* handle = nullptr;
    TMp3StreamInfo info;
    bool infoValid = false;
    bool endOfInput = false;
    int32_t channels = 0;
};

namespace {

bool g_decoderLoaded = false;

// Floats out, every rate and either channel count in.
bool SetUpHandle(mpg123_handle* handle)
{
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    if (mpg123_format_none(handle) != MPG123_OK)
        return false;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return mpg123_open_feed(handle) == MPG123_OK;
}

struct THandleDeleter
{
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

} // namespace

bool LoadMp3Decoder()
{
    QMutexLocker lock(&GlobalContextMutex());
    if (!g_decoderLoaded)
        g_decoderLoaded = mpg123_init() == MPG123_OK;
    return g_decoderLoaded;
}

void GetMp3DecoderVersion(QByteArray& version, QByteArray& date)
{
    version = QByteArray("libmpg123 API ") + QByteArray::number(MPG123_API_VERSION);
    date.clear();
}

TMp3Decoder* CreateMp3Decoder(bool)
{
    if (!LoadMp3Decoder())
        return nullptr;
    auto decoder = std::make_unique<TMp3Decoder>();
    decoder->handle = mpg123_new(nullptr, nullptr);
    if (!decoder->handle)
        return nullptr;
    if (!SetUpHandle(decoder->handle)) {
        mpg123_delete(decoder->handle);
        return nullptr;
    }
    return decoder.release();
}

void EndMp3Decoder(TMp3Decoder* decoder)
{
    if (!decoder)
        return;
    if (decoder->handle) {
        mpg123_close(decoder->handle);
        mpg123_delete(decoder->handle);
    }
    delete decoder;
}

bool InitMp3Info(TMp3Decoder* decoder, const uint8_t* bytes, int32_t count, int32_t)
{
    if (!decoder || !bytes || count <= 0)
        return false;
    // A handle of its own, so that the real decoder still sees every byte.
    std::unique_ptr<mpg123_handle, THandleDeleter> probe(mpg123_new(nullptr, nullptr));
    if (!probe || !SetUpHandle(probe.get()) || mpg123_feed(probe.get(), bytes, size_t(count)) != MPG123_OK)
        return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t size = 0;
        const int result = mpg123_decode_frame(probe.get(), &frame, &audio, &size);
        if (result == MPG123_NEW_FORMAT || result == MPG123_OK) {
            if (mpg123_getformat(probe.get(), &rate, &channels, &encoding) == MPG123_OK && rate > 0)
                break;
        } else if (result != MPG123_DONE && result != MPG123_NEED_MORE) {
            continue;
        } else {
            break;
        }
    }
    if (rate <= 0 || channels <= 0)
        return false;
    mpg123_frameinfo2 frame{};
    mpg123_info2(probe.get(), &frame);
    TMp3StreamInfo info;
    info.channels = channels;
    info.sampleRate = int32_t(rate);
    info.bitRate = frame.bitrate * 1000;
    const off_t samples = mpg123_length(probe.get());
    if (samples > 0)
        info.durationMs = int64_t(samples) * 1000 / rate;
    // The Xing or LAME header also gives the whole-stream average.
    if (frame.vbr != MPG123_CBR) {
        info.flag = 1;
        if (frame.abr_rate > 0)
            info.bitRate = frame.abr_rate * 1000;
    }
    decoder->info = info;
    decoder->infoValid = true;
    decoder->channels = channels;
    return true;
}

bool GetMp3Info(const TMp3Decoder* decoder, TMp3StreamInfo& info)
{
    if (!decoder || !decoder->infoValid)
        return false;
    info = decoder->info;
    return true;
}

bool DecodeMp3Frame(TMp3Decoder* decoder, const uint8_t* input, int32_t count, int32_t* consumed, float* output,
                    int32_t capacity, int32_t* written, bool)
{
    if (consumed)
        *consumed = 0;
    if (written)
        *written = 0;
    if (!decoder || !decoder->handle || !output || capacity < 0)
        return false;
    bool fed = false;
    for (;;) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t size = 0;
        const int result = mpg123_decode_frame(decoder->handle, &frame, &audio, &size);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(decoder->handle, &rate, &channels, &encoding);
            decoder->channels = channels;
            continue;
        }
        if (result == MPG123_OK) {
            const int32_t floats = int32_t(std::min<size_t>(size / sizeof(float), size_t(capacity)));
            if (floats > 0)
                std::memcpy(output, audio, size_t(floats) * sizeof(float));
            if (written)
                *written = floats;
            return true;
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) {
            if (fed || !input || count <= 0)
                return true; // nothing this time
            if (mpg123_feed(decoder->handle, input, size_t(count)) != MPG123_OK)
                return false;
            fed = true;
            if (consumed)
                *consumed = count;
            continue;
        }
        return false;
    }
}

void SignalMp3Eof(TMp3Decoder* decoder)
{
    if (decoder)
        decoder->endOfInput = true;
}
