// Appending metadata after the audio: a failure reaches the caller and the
// user and leaves the audio as it was written, and the ReplayGain
// placeholders of the tag never stay in a saved file.

#include "source/metadata/save/metadata_on_save.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/save/format_preset_metadata.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/metadata/wave/wave_writer.h"
#include "source/audio_files/audio_file.h"
#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/logging/error_report_scope.h"
#include "foundation/system/exception.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/metadata_chunks.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t kAudioBytes = 4000; // 1000 frames of 16-bit stereo

// What the error hook was handed while a test ran.
QStringList& ReportedErrors()
{
    static QStringList errors;
    return errors;
}

void RecordError(const TException& exception, bool)
{
    ReportedErrors().append(exception.message);
}

// A WAV file of 16-bit stereo whose audio is a counting pattern, with the
// trailing chunks the writer puts after it; closed. Returns the offset of
// the audio.
int64_t WriteCountingWave(const QString& path, const QByteArray& trailing = {})
{
    MetaDataHooks().riff64 = false;
    TChunkRecords records;
    int64_t dataOffset = 0;
    int64_t dataSizePosition = 0;
    WriteWaveHeader(path, records, TSamplePattern(kFormatInt16, 2, 44100), &dataOffset, &dataSizePosition, nullptr,
                    nullptr);
    QByteArray audio(kAudioBytes, '\0');
    for (qsizetype i = 0; i < audio.size(); ++i)
        audio[i] = char(i * 7 + 3);
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(dataOffset);
        EXPECT_EQ(file.write(audio), audio.size());
    }
    TFile file(path, TFileOpenMode(EOpenFlag::ReadWrite));
    EXPECT_TRUE(FinishWaveHeader(file, dataSizePosition, 0, uint64_t(kAudioBytes), uint64_t(kAudioBytes / 4), trailing,
                                 0));
    MetaDataHooks().riff64 = true;
    return dataOffset;
}

TChunkRecords AppendFailureRecords(const QList<QByteArray>& chunks)
{
    TChunkRecords records;
    records.setFileType(3);
    for (const QByteArray& chunk : chunks)
        records.riffChunks.append(ChunkRecordFromChunk(chunk));
    return records;
}

class AppendMetaDataFailures : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ReportedErrors().clear();
        m_previousHook = ErrorHook();
        SetErrorHook(&RecordError);
    }
    void TearDown() override { SetErrorHook(m_previousHook); }

    QTemporaryDir m_folder;
    TErrorHook m_previousHook = nullptr;
    TSamplePattern m_pattern{kFormatInt16, 2, 44100};
};

TEST_F(AppendMetaDataFailures, AFailedAppendIsReportedOnceAndTheFileKeepsItsAudio)
{
    const QString written = m_folder.filePath(QStringLiteral("written.wav"));
    const int64_t dataOffset = WriteCountingWave(written);
    const QByteArray writtenBytes = ReadAll(written);
    const QString shortFile = m_folder.filePath(QStringLiteral("short.wav"));
    ASSERT_TRUE(Put(shortFile, writtenBytes.left(40)));
    TMetaDataProcessOptions replayGain;
    replayGain.flags[kOptionReplayGain] = true;
    const struct
    {
        const char* name;
        QString path;
        TMetaDataProcessOptions options;
        QByteArray bytesAfter; // empty: the file must not exist
    } cases[] = {
        {"a file that vanished", m_folder.filePath(QStringLiteral("vanished.wav")), TMetaDataProcessOptions(), {}},
        {"a file that vanished, ReplayGain asked for", m_folder.filePath(QStringLiteral("vanished.wav")), replayGain,
         {}},
        {"a file too short for a WAV header", shortFile, TMetaDataProcessOptions(), writtenBytes.left(40)},
        // Reads give zeros, every write fails for want of space.
        {"a device that takes no byte", QStringLiteral("/dev/full"), TMetaDataProcessOptions(), {}},
    };
    TMetaDataSaveInfo info;
    info.chunkRecords = AppendFailureRecords({RiffBytes::Chunk("DISP", QByteArray(600, 'd'))}).riffChunks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportedErrors().clear();
        TErrorReportGuard scope;
        TLogCapture quiet;
        EXPECT_FALSE(AppendMetaDataToFile(c.path, info, m_pattern, c.options));
        ASSERT_EQ(ReportedErrors().size(), 1);
        EXPECT_TRUE(ReportedErrors()[0].startsWith(u"Could not save all metadata.")) << ReportedErrors()[0].toStdString();
        EXPECT_TRUE(CurrentErrorReportScope().reported);
        if (c.path.startsWith(u"/dev/"))
            continue;
        if (c.bytesAfter.isEmpty())
            EXPECT_FALSE(QFile::exists(c.path));
        else
            EXPECT_EQ(ReadAll(c.path), c.bytesAfter);
    }

    // The same data onto the written file goes in, with nothing to report.
    ReportedErrors().clear();
    EXPECT_TRUE(AppendMetaDataToFile(written, info, m_pattern, TMetaDataProcessOptions()));
    EXPECT_TRUE(ReportedErrors().isEmpty());
    const QByteArray after = ReadAll(written);
    EXPECT_EQ(after.mid(dataOffset, kAudioBytes), writtenBytes.mid(dataOffset, kAudioBytes));
    EXPECT_EQ(after.right(608), RiffBytes::Chunk("DISP", QByteArray(600, 'd')));
}

TEST_F(AppendMetaDataFailures, AFullDiskIsReportedAndTheFileIsCutBackToItsAudio)
{
    if (!PrivateMountsAvailable())
        GTEST_SKIP() << "mount namespaces are not available to this user";
    const QString mountPoint = m_folder.filePath(QStringLiteral("small"));
    const TSamplePattern pattern = m_pattern;
    ExpectInFreshProcess([mountPoint, pattern]() -> std::string {
        if (!MountSmallDisk(mountPoint, "size=64k"))
            return "cannot mount the small file system";
        const QString path = mountPoint + QStringLiteral("/full.wav");
        WriteCountingWave(path);
        const QByteArray before = ReadAll(path);
        if (!FillSmallDisk(mountPoint))
            return "cannot fill the disk";

        TMetaDataSaveInfo info;
        info.chunkRecords = AppendFailureRecords({RiffBytes::Chunk("DISP", QByteArray(32 * 1024, 'd'))}).riffChunks;
        ReportedErrors().clear();
        SetErrorHook(&RecordError);
        TErrorReportGuard scope;
        std::string failure;
        if (AppendMetaDataToFile(path, info, pattern, TMetaDataProcessOptions()))
            failure += "the append answered success / ";
        if (ReportedErrors().size() != 1)
            failure += "reported " + std::to_string(ReportedErrors().size()) + " times / ";
        else if (!ReportedErrors()[0].contains(u"not enough disk space"))
            failure += "reported as: " + ReportedErrors()[0].toStdString() + " / ";
        if (!CurrentErrorReportScope().reported)
            failure += "the error report scope is not marked / ";
        if (ReadAll(path) != before)
            failure += "the file is not as the audio left it";
        return failure;
    });
}

// "$mp$" with only "RPG" on.
QByteArray ReplayGainOnlyOptions()
{
    TMetaDataProcessOptions options;
    options.flags.fill(false);
    options.flags[kOptionReplayGain] = true;
    return MakeChunk(WriteProcessOptionsArchive(options), "$mp$");
}

TEST_F(AppendMetaDataFailures, ReplayGainGoesInOnlyWhereItWasMeasured)
{
    constexpr float kNot = kNotMeasured;
    const std::array<float, 6> measured{-23.0f, 5.0f, -20.0f, -18.0f, -19.0f, -1.0f};
    const std::array<float, 6> peakOnly{kNot, kNot, kNot, kNot, kNot, -1.0f};
    const std::array<float, 6> nothing{kNot, kNot, kNot, kNot, kNot, kNot};
    const struct
    {
        const char* name;
        bool title; // the preset's tag has a title beside the ReplayGain frames
        bool otherMetadata; // a LIST/INFO chunk is appended as well
        std::array<float, 6> loudness;
        const char* gain; // null: no frame
        const char* peak;
    } cases[] = {
        {"measured", true, false, measured, "+3.59 dB", "0.891251"},
        {"measured, with other metadata", true, true, measured, "+3.59 dB", "0.891251"},
        {"not measured", true, false, nothing, nullptr, nullptr},
        {"not measured, with other metadata", true, true, nothing, nullptr, nullptr},
        {"only the peak measured", true, false, peakOnly, nullptr, "0.891251"},
        {"not measured, no other frame", false, true, nothing, nullptr, nullptr},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag as the save path prepares it before the audio: with the placeholders.
        TFormatPresetMetaData preset;
        preset.metadataPolicy = kPresetMetaData;
        preset.chunkList = ReplayGainOnlyOptions();
        if (c.title)
            preset.chunkList += MakeChunk(Id3Bytes::TextTag({{"TIT2", "Song"}}), "id3 ");
        if (c.otherMetadata)
            preset.chunkList += MetadataChunks::Info({{"INAM", "Title"}});
        TChunkRecords kept;
        TChunkRecords trailing;
        PrepareMetaDataForWriting(preset, trailing, kept, nullptr, false, {}, 1.0);
        ASSERT_EQ(trailing.riffChunks.size(), 1);
        const QByteArray id3Chunk = MakeChunkFromRecord(trailing.riffChunks[0]);

        const QString path = m_folder.filePath(QStringLiteral("gain%1.wav").arg(index++));
        const int64_t dataOffset = WriteCountingWave(path, id3Chunk);
        const QByteArray before = ReadAll(path);
        const qsizetype id3At = before.lastIndexOf(id3Chunk);
        ASSERT_GT(id3At, dataOffset);

        TMetaDataSaveInfo info;
        info.chunkRecords = kept.riffChunks;
        info.loudness = c.loudness;
        EXPECT_TRUE(AppendMetaDataToFile(path, info, m_pattern, TMetaDataProcessOptions()));
        EXPECT_TRUE(ReportedErrors().isEmpty());

        // Nothing moved: the audio and everything up to the tag chunk as written.
        const QByteArray after = ReadAll(path);
        EXPECT_EQ(after.mid(48, id3At - 48), before.mid(48, id3At - 48));
        EXPECT_EQ(after.size() == before.size(), !c.otherMetadata);
        EXPECT_EQ(after.mid(id3At + 4, 4), before.mid(id3At + 4, 4)); // the chunk's size
        EXPECT_FALSE(after.contains("+000.00 dB"));
        EXPECT_FALSE(after.contains("000.000000"));

        TAudioFile file;
        {
            TLogCapture quiet;
            ReadWaveInfo(file, path, false, &file.waveHeader, false, false, nullptr);
        }
        EXPECT_EQ(file.frameCount(), kAudioBytes / 4);
        const QByteArray metadata = file.formatSpec.properties.attributeBytes;
        EXPECT_EQ(FindChunk(metadata, "LIST", "INFO").isEmpty(), !c.otherMetadata);
        const QByteArray tag = FindId3Chunk(metadata);
        if (!c.title && !c.gain && !c.peak) {
            // No frame left: the chunk is padding now, the tag is gone.
            EXPECT_TRUE(tag.isEmpty());
            EXPECT_EQ(after.mid(id3At, 4), "JUNK");
            continue;
        }
        int64_t tagLength = 0;
        ASSERT_TRUE(CheckId3v2Header(tag.constData(), tag.size(), &tagLength));
        EXPECT_EQ(tagLength, int64_t(trailing.riffChunks[0].size)); // the tag fills its chunk
        const Id3FrameMap frames = ExtractId3Frames(tag);
        EXPECT_EQ(Id3FrameValue("TIT2", frames.value("TIT2")), u"Song");
        QMap<QString, QString> texts;
        for (const QByteArray& body : frames.values("TXXX")) {
            QString description;
            const QString value = Id3FrameValue("TXXX", body, &description);
            texts.insert(description, value);
        }
        EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("none")),
                  c.gain ? QString::fromLatin1(c.gain) : QStringLiteral("none"));
        EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QStringLiteral("none")),
                  c.peak ? QString::fromLatin1(c.peak) : QStringLiteral("none"));

        // What a player sees (FFmpeg reads the tag only when there is no INFO list).
        if (c.otherMetadata || ToolRun::FfprobePath().isEmpty())
            continue;
        const QJsonObject tags = ToolRun::Probe(path).value(u"format").toObject().value(u"tags").toObject();
        EXPECT_EQ(tags.value(u"title").toString(), u"Song");
        EXPECT_EQ(tags.value(u"REPLAYGAIN_TRACK_GAIN").toString(QStringLiteral("none")),
                  c.gain ? QString::fromLatin1(c.gain) : QStringLiteral("none"));
        EXPECT_EQ(tags.value(u"REPLAYGAIN_TRACK_PEAK").toString(QStringLiteral("none")),
                  c.peak ? QString::fromLatin1(c.peak) : QStringLiteral("none"));
    }
}

} // namespace
