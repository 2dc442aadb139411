#include "source/codecs/mp3/mp3_reading.h"

#include "source/audio_files/audio_file.h"
#include "source/codecs/entry_reading.h"
#include "source/codecs/mp3/mp3_decoder_library.h"
#include "source/codecs/mp3/mp3_entry.h"
#include "source/codecs/properties_fields.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/logging/log_categories.h"
#include "foundation/memory/fast_bytes.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/system/exception.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kOutputFloats = 6912;
constexpr int32_t kInputBlock = 16384;
constexpr int32_t kFileBlock = 8192;
constexpr int32_t kFileDecodeFloats = 2304;

struct TMp3ReadContext
{
    FIO_HostFile* file = nullptr;
    TMp3Decoder* decoder = nullptr;
    bool sixChannels = false;
    std::vector<float> output = std::vector<float>(kOutputFloats);
    int32_t bufferedFrames = 0;
    int32_t deliveryIndex = 0;
    bool initialiseAttempted = false;
    bool initialised = false;
    int32_t bytesPerFrame = 0;
    int32_t channels = 0;
    int64_t start = 0;
    int64_t readPosition = 0;
    int64_t bytesRemaining = 0;
    int64_t totalBytes = 0;
    int32_t inputBytes = 0;
    int32_t inputOffset = 0;
    std::vector<float> decoded = std::vector<float>(kOutputFloats);
    std::vector<uint8_t> input = std::vector<uint8_t>(kInputBlock);
};

void CopyFloats(const float* source, float* destination, size_t count)
{
    if (count > 32)
        FastCopyBytes(source, destination, count * sizeof(float));
    else
        std::copy(source, source + count, destination);
}

double Progress(const TMp3ReadContext& context)
{
    return context.totalBytes > 0 ? double(context.readPosition - context.start) / double(context.totalBytes) : 1.0;
}

void LogDecoderVersionOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QByteArray version, date;
        GetMp3DecoderVersion(version, date);
        qCInfo(LogAudioFileFormat, "Mp3 Decoder version: %s (date: %s)", version.constData(), date.constData());
    });
}

} // namespace

void* Mp3OpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t)
{
    if (!hostFile || !properties || properties->channels < 1 || !LoadMp3Decoder())
        return nullptr;
    LogDecoderVersionOnce();
    try {
        auto context = std::make_unique<TMp3ReadContext>();
        context->file = reinterpret_cast<FIO_HostFile*>(const_cast<void*>(hostFile));
        context->channels = properties->channels;
        context->bytesPerFrame = properties->channels * 4;
        context->sixChannels = IsSixChannelMp3(properties->channels);
        context->start = properties->dataOffset;
        context->readPosition = properties->dataOffset;
        context->totalBytes = std::max<int64_t>(DataSize(*properties) - properties->dataOffset, 0);
        context->bytesRemaining = context->totalBytes;
        context->decoder = CreateMp3Decoder(context->sixChannels);
        if (!context->decoder)
            return nullptr;
        return context.release();
    } catch (...) {
        return nullptr;
    }
}

int32_t Mp3Read(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit)
{
    auto* context = static_cast<TMp3ReadContext*>(handle);
    if (!context || !buffer)
        return -1;
    const auto finish = [&](int32_t result) {
        if (progress)
            *progress = Progress(*context);
        return result;
    };
    const FIO_THostInfo& host = Mp3HostInfo();
    for (int pass = 0; context->bufferedFrames == 0; ++pass) {
        if (pass == 3)
            return finish(0);
        if (context->inputBytes == 0 && context->bytesRemaining > 0) {
            const int32_t count = int32_t(std::min<int64_t>({context->bytesRemaining, kInputBlock,
                                                             std::max<int32_t>(limit, 1)}));
            if (!host.readFile || host.readFile(context->file, context->readPosition, context->input.data(), count) != 0)
                return finish(-1);
            context->readPosition += count;
            context->bytesRemaining -= count;
            context->inputBytes = count;
            context->inputOffset = 0;
            if (context->bytesRemaining == 0)
                SignalMp3Eof(context->decoder);
        }
        if (!context->initialiseAttempted) {
            context->initialiseAttempted = true;
            context->initialised = InitMp3Info(context->decoder, context->input.data(), context->inputBytes,
                                               context->sixChannels);
            if (!context->initialised)
                return finish(-1);
        }
        int32_t consumed = 0;
        int32_t written = 0;
        if (!DecodeMp3Frame(context->decoder, context->input.data() + context->inputOffset, context->inputBytes,
                            &consumed, context->output.data(), kOutputFloats, &written, context->sixChannels))
            return finish(-1);
        consumed = std::clamp(consumed, 0, context->inputBytes);
        context->inputOffset += consumed;
        context->inputBytes -= consumed;
        if (written > 0) {
            CopyFloats(context->output.data(), context->decoded.data(), size_t(written));
            context->bufferedFrames = written / context->channels;
            context->deliveryIndex = 0;
        }
    }
    const int32_t count = int32_t(std::min<uint32_t>(frames, uint32_t(context->bufferedFrames)));
    CopyFloats(context->decoded.data() + size_t(context->deliveryIndex) * size_t(context->channels),
               reinterpret_cast<float*>(buffer), size_t(count) * size_t(context->channels));
    context->bufferedFrames -= count;
    context->deliveryIndex = context->bufferedFrames == 0 ? 0 : context->deliveryIndex + count;
    return finish(count);
}

int32_t Mp3CloseRead(void* handle)
{
    auto* context = static_cast<TMp3ReadContext*>(handle);
    if (!context)
        return 0;
    if (!context->initialiseAttempted || context->initialised)
        EndMp3Decoder(context->decoder);
    else
        EndMp3Decoder(context->decoder); // the library's handle is freed in any case
    delete context;
    return 0;
}

std::shared_ptr<TAudioFile> DecodeMp3ToFile(QWidget*, const QString& sourcePath, const TSamplePattern& pattern,
                                            const TProgressMonitor& monitor)
{
    const int32_t channels = pattern.channelLayout.channelCount;
    if (channels < 1 || channels > 6 || pattern.sampleRate <= 0 || !LoadMp3Decoder())
        return {};
    std::unique_ptr<IProgressObserver> display;
    IProgressObserver* observer = monitor.observer;
    if (!observer && ProgressDisplayFactory()) {
        display = ProgressDisplayFactory()(999);
        observer = display.get();
    }
    TMp3Decoder* decoder = CreateMp3Decoder(IsSixChannelMp3(channels));
    if (!decoder)
        return {};
    struct TDecoderGuard
    {
        TMp3Decoder* decoder;
        ~TDecoderGuard() { EndMp3Decoder(decoder); }
    } guard{decoder};
    try {
        TFile source(sourcePath, TFileOpenMode(EOpenFlag::Read));
        const int64_t size = source.size();
        const TPath raw = GetTempFilePath(UsableTempFolder(), QString(), TAnyStringView("raw"));
        bool kept = false;
        struct TRawGuard
        {
            const TPath& path;
            const bool& kept;
            ~TRawGuard()
            {
                if (!kept)
                    DeleteFileWithMessage(path, false, 1);
            }
        } rawGuard{raw, kept};
        int64_t frames = 0;
        {
            TFile output(raw.toSystemPath(), TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
            std::vector<uint8_t> block(kFileBlock);
            std::vector<float> decoded(kFileDecodeFloats);
            int64_t position = 0;
            bool initialised = false;
            bool ended = false;
            int32_t pending = 0;
            int32_t offset = 0;
            for (;;) {
                if (pending == 0 && position < size) {
                    const int32_t count = int32_t(std::min<int64_t>(kFileBlock, size - position));
                    if (!source.readAt(position, block.data(), count, false))
                        return {};
                    position += count;
                    pending = count;
                    offset = 0;
                    if (!initialised) {
                        if (!InitMp3Info(decoder, block.data(), count, IsSixChannelMp3(channels)))
                            return {};
                        initialised = true;
                    }
                }
                if (!ended && position >= size) {
                    SignalMp3Eof(decoder);
                    ended = true;
                }
                int32_t consumed = 0;
                int32_t written = 0;
                if (!DecodeMp3Frame(decoder, block.data() + offset, pending, &consumed, decoded.data(),
                                    kFileDecodeFloats, &written, IsSixChannelMp3(channels)))
                    return {};
                consumed = std::clamp(consumed, 0, pending);
                offset += consumed;
                pending -= consumed;
                // Whole frames of the file's channel count only.
                written -= written % channels;
                if (written > 0) {
                    output.write(decoded.data(), uint32_t(written) * sizeof(float));
                    frames += written / channels;
                }
                if (observer && size > 0 && observer->progress(double(position) / double(size)) != 0)
                    return {};
                if (written == 0 && consumed == 0 && pending == 0 && position >= size)
                    break;
            }
        }
        const TSamplePattern floats(kFormatFloat32, channels, pattern.sampleRate);
        std::shared_ptr<TAudioFile> file = OpenDecodedRawCopy(raw, floats, frames);
        if (file)
            kept = true;
        return file;
    } catch (const TException& failure) {
        qCWarning(LogAudioFileFormat).noquote() << "MP3 decoding failed:" << failure.message;
    } catch (...) {
    }
    return {};
}
