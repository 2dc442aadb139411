#include "source/app/rendering_write_back.h"

#include "message_fakes.h"
#include "source/app/rendering_finish.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_version_manager.h"

#include "foundation/files/memory_file.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

using TSampleFunction = std::function<float(int64_t frame, int32_t channel)>;

float RampSample(int64_t frame, int32_t channel)
{
    return float(frame) / 1024.0f + float(channel) / 8.0f;
}

std::unique_ptr<TMemoryFile> MakeFrames(int32_t channels, int64_t frames, const TSampleFunction& sample)
{
    auto memory = std::make_unique<TMemoryFile>(int(frames * channels * int64_t(sizeof(float))));
    float* out = reinterpret_cast<float*>(memory->bytes.data());
    for (int64_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c)
            *out++ = sample(f, c);
    }
    return memory;
}

TRetainPtr<TWave> MakeWave(int32_t channels, int64_t frames, const TSampleFunction& sample)
{
    return TWave::createFromMemory(nullptr, MakeFrames(channels, frames, sample),
                                   TSamplePattern(kFormatFloat32, channels, 44100), BUntitledCopy(true));
}

// A rendered file as a rendering leaves one: raw frames on disk, opened by
// the opener. The audio file type stays incomplete here, since the rendering
// tests built with these stand an int in for an audio file.
std::shared_ptr<TAudioFile> MakeAudioFile(const QTemporaryDir& folder, int32_t channels, int64_t frames,
                                          const TSampleFunction& sample, int32_t sampleRate = 44100)
{
    static int count = 0;
    const QString path = folder.filePath(QStringLiteral("rendered%1.raw").arg(++count));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeFrames(channels, frames, sample)->bytes);
    file.close();
    const TSamplePattern pattern(kFormatFloat32, channels, sampleRate);
    TAudioFileOpenOptions options;
    options.path = path;
    options.pattern = &pattern;
    options.rawWithPattern = true;
    options.frameCountOrWavOption = frames;
    return OpenAudioFile(options);
}

// One vector per channel.
std::vector<std::vector<double>> Samples(const TWave& wave)
{
    const TRetainPtr<TWaveModel> version = wave.currentModel();
    const int32_t channels = version->audioFormat.channelLayout.channelCount;
    const int64_t length = version->length();
    std::vector<std::vector<double>> samples(size_t(channels), std::vector<double>(size_t(length), -99.0));
    if (length == 0)
        return samples;
    std::vector<double*> pointers;
    for (std::vector<double>& channel : samples)
        pointers.push_back(channel.data());
    TWaveInputStreamer<double> streamer(version, version->channelMask(), TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, length));
    TReadBlockRequest request;
    EXPECT_EQ(streamer.readBlock(pointers.data(), 0, int32_t(length), request), length);
    return samples;
}

float WriteBackRenderedSample(int64_t frame, int32_t channel)
{
    return -0.25f + float(frame) / 512.0f + float(channel) / 16.0f;
}

TDocumentRef WriteBackDocumentRef(const TRetainPtr<TWave>& wave)
{
    auto* held = new TRetainPtr<TWave>(wave);
    return TDocumentRef(wave.get(), [held](TDocument*) { delete held; });
}

// A finished rendering handed back through the program's installed entry,
// as the rendering's last message does it.
class RenderingWriteBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        InstallRenderingWriteBack();
    }

    TDocumentRef finish(TMessTerminateWaveRendering& message)
    {
        message.execute();
        return message.resultDocument;
    }

    TAppServicesScope m_scope;
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(RenderingWriteBack, InPlaceReplacesTheRenderedRangeAsOneUndoStep)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 200, RampSample);
    wave->writableMarkers().insertMarker(new TMarker({}, {}, 150, kMarkerGeneric, 0, 0));
    wave->versionManager().setupHistory();

    TMessTerminateWaveRendering message;
    message.sourceDocument = WriteBackDocumentRef(wave);
    message.first = 50;
    message.last = 99;
    message.audioFile = MakeAudioFile(m_folder, 2, 60, WriteBackRenderedSample); // longer than its range
    message.mode = 0;
    message.taskText = QStringLiteral("Render Effects");
    const TDocumentRef result = finish(message);

    EXPECT_TRUE(message.isDone());
    EXPECT_EQ(result.get(), static_cast<TDocument*>(wave.get()));
    ASSERT_EQ(wave->length(), 210);
    const auto samples = Samples(*wave);
    for (int32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(samples[size_t(channel)][49], RampSample(49, channel));
        EXPECT_EQ(samples[size_t(channel)][50], WriteBackRenderedSample(0, channel));
        EXPECT_EQ(samples[size_t(channel)][109], WriteBackRenderedSample(59, channel));
        EXPECT_EQ(samples[size_t(channel)][110], RampSample(100, channel));
    }
    EXPECT_EQ(wave->rawMarkers()->at(0).position(), 160) << "the marker after the range follows the longer audio";
    ASSERT_EQ(wave->versionManager().history().size(), 2) << "one undo step";
    EXPECT_EQ(wave->versionManager().history().back().undoText, QStringLiteral("Render Effects"));
}

TEST_F(RenderingWriteBack, OutputToAFileBecomesANewDocument)
{
    const struct
    {
        const char* name;
        bool openFirst; // option B
    } cases[] = {
        {"an untitled copy of the rendered audio", true},
        {"the rendered file itself", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> source = MakeWave(2, 100, RampSample);
        auto markers = std::make_shared<TMarkerSequence>();
        markers->insertMarker(new TMarker({}, {}, 10, kMarkerGeneric, 0, 0));

        TMessTerminateWaveRendering message;
        message.sourceDocument = WriteBackDocumentRef(source);
        message.first = 0;
        message.last = 39;
        message.audioFile = MakeAudioFile(m_folder, 2, 40, WriteBackRenderedSample, 48000);
        message.markers = markers;
        message.options[TMessTerminateWaveRendering::OptionA] = 1;
        message.options[TMessTerminateWaveRendering::OptionB] = c.openFirst ? 1 : 0;
        message.routing = 0;
        const TDocumentRef result = finish(message);

        auto* document = dynamic_cast<TWave*>(result.get());
        ASSERT_NE(document, nullptr);
        EXPECT_NE(document, source.get());
        ASSERT_EQ(document->length(), 40);
        EXPECT_EQ(document->audioFormat().sampleRate, 48000);
        EXPECT_EQ(Samples(*document)[1][39], WriteBackRenderedSample(39, 1));
        EXPECT_EQ(document->rawMarkers()->count(), 1);
        EXPECT_EQ(document->masterSectionRouting(), TAudioObject::kAlternativeRouting);
        EXPECT_EQ(source->length(), 100) << "the source keeps its audio";
        EXPECT_EQ(Samples(*source)[0][0], RampSample(0, 0));
        EXPECT_FALSE(message.markers) << "the markers were handed on";
    }
}

TEST_F(RenderingWriteBack, TargetDocumentReceivesAPasteAtItsCursor)
{
    const TRetainPtr<TWave> source = MakeWave(1, 100, RampSample);
    const TRetainPtr<TWave> target = MakeWave(1, 80, RampSample);
    target->setCursor(1, 30, false, BUserAction(false));

    TMessTerminateWaveRendering message;
    message.sourceDocument = WriteBackDocumentRef(source);
    message.last = 19;
    message.audioFile = MakeAudioFile(m_folder, 1, 20, WriteBackRenderedSample);
    message.options[TMessTerminateWaveRendering::OptionB] = 1;
    message.target = target.get();
    EXPECT_FALSE(finish(message)) << "a paste has no result document";

    ASSERT_EQ(target->length(), 100);
    const auto samples = Samples(*target)[0];
    EXPECT_EQ(samples[29], RampSample(29, 0));
    EXPECT_EQ(samples[30], WriteBackRenderedSample(0, 0));
    EXPECT_EQ(samples[50], RampSample(30, 0));
    EXPECT_EQ(source->length(), 100);
}

TEST_F(RenderingWriteBack, WithoutARenderedFileNothingIsWritten)
{
    const TRetainPtr<TWave> wave = MakeWave(1, 50, RampSample);
    TWriteBackRequest request;
    request.sourceDocument = WriteBackDocumentRef(wave);
    request.last = 9;
    ASSERT_TRUE(AppServices().writeBackRendering);
    EXPECT_FALSE(AppServices().writeBackRendering(request));
    EXPECT_EQ(wave->length(), 50);
}
