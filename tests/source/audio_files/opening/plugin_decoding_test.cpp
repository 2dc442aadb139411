#include "source/audio_files/opening/plugin_decoding.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An in-process decoder whose answers the tests set.
struct TDecoderScript
{
    int32_t channels = 2;
    int32_t bits = 16;
    int64_t decodesToFile = 0;
    int64_t fileBytes = 0; // what the file decoder writes
    uint32_t depthMask = 0;
    std::vector<int64_t> reads; // successive read results
    int64_t delivered = 0; // frames the read writes (may exceed the request)
    int32_t opens = 0;
    int32_t closes = 0;
    QString lastTarget;
};
TDecoderScript g_script;

void* OpenDecoder(const void*, TFIO_FileProperties* properties, intptr_t)
{
    ++g_script.opens;
    properties->decodesToFile = g_script.decodesToFile;
    return &g_script;
}

int64_t ReadDecoded(void*, void* buffer, int64_t count, int32_t* status, int64_t)
{
    if (status)
        *status = 0;
    if (g_script.delivered > 0) {
        auto* samples = static_cast<int16_t*>(buffer);
        for (int64_t i = 0; i < g_script.delivered * g_script.channels; ++i)
            samples[i] = int16_t(16384);
        return g_script.delivered;
    }
    if (g_script.reads.empty())
        return 0;
    const int64_t result = g_script.reads.front();
    g_script.reads.erase(g_script.reads.begin());
    (void)count;
    return result;
}

void CloseDecoder(void*)
{
    ++g_script.closes;
}

int32_t InitDecoder(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    if (index != 0)
        return 0;
    format->flags = kFioCanRead | kFioDecoderOpensPath;
    format->typeId = 970;
    format->key = "decoded";
    format->bitDepthMask = g_script.depthMask;
    format->openDecoder = &OpenDecoder;
    format->readDecoded = &ReadDecoded;
    format->closeDecoder = &CloseDecoder;
    format->fileDecoder = [](const QString&, const QString& target, AExecutor*, double) {
        g_script.lastTarget = target;
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(qsizetype(g_script.fileBytes), '\0'));
        return true;
    };
    return 1;
}

class PluginDecodingTest : public ::testing::Test
{
protected:
    void SetUp() override { g_script = TDecoderScript(); }
    void TearDown() override
    {
        SetPluginDecodeRunner(nullptr);
        DeleteFileFormatEntries();
    }

    TFileFormatSpec Context()
    {
        const TFileFormatEntry* entry = LoadFileFormatEntries(&InitDecoder, nullptr);
        TFileFormatSpec spec(entry);
        spec.entry = entry;
        spec.properties.channels = g_script.channels;
        spec.properties.sampleRate = 44100;
        spec.properties.bitsPerSample = g_script.bits;
        spec.properties.decodedFrameCount = 44100;
        return spec;
    }

    QString Source()
    {
        const QString path = m_folder.filePath(QStringLiteral("source.dec"));
        Put(path, QByteArray(16, 'x'));
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(PluginDecodingTest, DecodedFilesBecomeRawFloatCopies)
{
    g_script.decodesToFile = 1;
    g_script.fileBytes = 1000000;
    const auto decoded = DecodeThroughPlugin(nullptr, Source(), Context(), false, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frameCount(), 125000);
    EXPECT_EQ(decoded->samplePattern.sampleFormat, kFormatFloat32);
    EXPECT_EQ(decoded->formatSpec.entry->info.typeId, 970);
    EXPECT_EQ(g_script.opens, 1);
    EXPECT_EQ(g_script.closes, 1);
}

TEST_F(PluginDecodingTest, EmptyDecodedFilesGiveNothingAndAreRemoved)
{
    g_script.decodesToFile = 1;
    g_script.fileBytes = 0;
    EXPECT_FALSE(DecodeThroughPlugin(nullptr, Source(), Context(), false, nullptr));
    EXPECT_FALSE(g_script.lastTarget.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(g_script.lastTarget));
    EXPECT_EQ(g_script.closes, 1);
}

TEST_F(PluginDecodingTest, SampleDeliveryGoesThroughTheRunner)
{
    const struct
    {
        int32_t channels;
        int32_t bits;
        uint32_t mask;
        bool options;
        bool convert;
    } cases[] = {
        {2, 16, 0, true, true},
        {7, 16, 0, false, true}, // seven channels: decoded without the caller's options
        {2, -32, 0x40, true, false},
        {2, -32, 0x20, true, true},
    };
    for (const auto& c : cases) {
        SetUp();
        g_script.channels = c.channels;
        g_script.bits = c.bits;
        g_script.depthMask = c.mask;
        TPluginDecodeRequest seen;
        bool ran = false;
        SetPluginDecodeRunner([&](const TPluginDecodeRequest& request) {
            ran = true;
            seen = request;
            seen.preset = nullptr;
            return std::vector<std::shared_ptr<TAudioFile>>();
        });
        EXPECT_FALSE(DecodeThroughPlugin(nullptr, Source(), Context(), true, nullptr));
        ASSERT_TRUE(ran);
        EXPECT_EQ(seen.options, c.options) << c.channels;
        EXPECT_EQ(seen.convert, c.convert) << c.bits << " " << c.mask;
        EXPECT_EQ(seen.pattern.channelLayout.channelCount, c.channels);
        EXPECT_EQ(seen.pattern.signedBitDepth(), c.bits);
        EXPECT_EQ(seen.progressTitle, QStringLiteral("Decoding audio data"));
        EXPECT_EQ(g_script.closes, 1);
        TearDown();
    }
}

TEST_F(PluginDecodingTest, FetchCountsOnlyPositiveResultsAndCutsOversizedAnswers)
{
    const TFileFormatEntry* entry = Context().entry;
    g_script.reads = {100, 0, -5, 20};
    TAudioFileDecoderHelper helper(entry, &g_script, 0);
    char buffer[8];
    EXPECT_EQ(helper.fetch(buffer, 150, nullptr), 100);
    int64_t status = 99;
    EXPECT_EQ(helper.fetch(buffer, 1, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(helper.fetch(buffer, 1, nullptr), -5);
    // A plug-in that answers more frames than the buffer holds is cut.
    EXPECT_EQ(helper.fetch(buffer, 8, nullptr), 8);
    EXPECT_EQ(helper.total(), 108);
}

TEST_F(PluginDecodingTest, StreamReadsConvertAndCutThePluginsAnswer)
{
    TPluginStreamRecord record;
    record.entry = Context().entry;
    record.handle = &g_script;
    record.enginePattern = TSamplePattern(kFormatFloat32, 2, 44100);
    record.needsConversion = true;
    record.dataBitDepth = 16;
    g_script.delivered = 4;
    std::vector<float> out(8, 0.0f);
    EXPECT_EQ(record.read(out.data(), 4), 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[7], 0.5f);
    // A plug-in that claims more than was asked for is cut to the request.
    g_script.delivered = 3;
    std::vector<float> small(2 * 2, 0.0f);
    EXPECT_EQ(record.read(small.data(), 2), 2);
    record.close();
    EXPECT_EQ(g_script.closes, 1);
    EXPECT_EQ(record.handle, nullptr);
    EXPECT_EQ(record.read(small.data(), 2), 0);
}

} // namespace
