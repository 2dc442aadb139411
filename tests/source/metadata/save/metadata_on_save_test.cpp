#include "source/metadata/save/metadata_on_save.h"

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/chunks/private_chunks.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/id3/replay_gain.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/save/format_preset_metadata.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/metadata/wave/wave_writer.h"
#include "source/audio_files/audio_file.h"
#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "tests/source/metadata/id3_bytes.h"
#include "tests/source/metadata/metadata_chunks.h"
#include "tests/source/metadata/riff_bytes.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

using MetadataChunks::Bext;
using MetadataChunks::Info;
using RiffBytes::Chunk;

QList<QByteArray> Ids(const QList<TChunkRecord>& records)
{
    QList<QByteArray> ids;
    for (const TChunkRecord& record : records)
        ids.append(ChunkIdText(record.id) + (record.id == ChunkId("LIST") ? "/" + record.data.left(4) : QByteArray()));
    return ids;
}

TChunkRecords Records(const QList<QByteArray>& chunks)
{
    TChunkRecords records;
    records.setFileType(3);
    for (const QByteArray& chunk : chunks)
        records.riffChunks.append(ChunkRecordFromChunk(chunk));
    return records;
}

// A "$mp$" chunk with exactly these options on.
QByteArray OptionsChunk(std::initializer_list<EProcessOption> on)
{
    TMetaDataProcessOptions options;
    options.flags.fill(false);
    for (const EProcessOption option : on)
        options.flags[size_t(option)] = true;
    return MakeChunk(WriteProcessOptionsArchive(options), "$mp$");
}

std::optional<QByteArray> StoredDefault(int32_t)
{
    return Info({{"INAM", "Default title"}});
}

class MetaDataOnSaveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_riff64 = MetaDataHooks().riff64.load();
        ClearDefaultMetaDataCache();
    }
    void TearDown() override
    {
        MetaDataHooks().riff64 = m_riff64;
        MetaDataHooks().loadDefaultMetaData = nullptr;
        MetaDataHooks().warnUser = nullptr;
        ClearDefaultMetaDataCache();
    }

    // A WAV file of 16-bit stereo with dataBytes of audio, closed.
    QString wave(const QString& name, int64_t dataBytes, const QByteArray& trailing = {}, bool riff64 = false)
    {
        MetaDataHooks().riff64 = riff64;
        const QString path = m_folder.filePath(name);
        TChunkRecords records;
        int64_t frames = 0;
        int64_t dataSizePosition = 0;
        WriteWaveHeader(path, records, m_pattern, &frames, &dataSizePosition, nullptr, nullptr);
        EXPECT_TRUE(QFile(path).resize(frames + dataBytes)); // sparse
        TFile file(path, TFileOpenMode(EOpenFlag::ReadWrite));
        EXPECT_TRUE(FinishWaveHeader(file, dataSizePosition, 0, uint64_t(dataBytes), uint64_t(dataBytes / 4), trailing, 0));
        return path;
    }

    std::unique_ptr<TAudioFile> read(const QString& path)
    {
        auto file = std::make_unique<TAudioFile>();
        TLogCapture quiet;
        ReadWaveInfo(*file, path, false, &file->waveHeader, false, false, nullptr);
        return file;
    }

    QTemporaryDir m_folder;
    TSamplePattern m_pattern{kFormatInt16, 2, 44100};
    bool m_riff64 = true;
};

TEST_F(MetaDataOnSaveTest, PolicyDecidesWhatTheWriterGets)
{
    const QByteArray presetList = Info({{"INAM", "Preset"}}) + MakeChunk("cart from preset", "cart")
        + MakeChunk(Id3Bytes::TextTag({{"TIT2", "T"}}), "id3 ");
    const struct
    {
        const char* name;
        int32_t policy;
        QList<QByteArray> kept;
        QList<QByteArray> trailing;
    } cases[] = {
        {"no metadata", kNoMetaData, {}, {}},
        {"unknown policy", 7, {}, {}},
        {"the source's", kSourceMetaData, {"bext", "LIST/INFO", "cart"}, {"id3 "}},
        {"the preset's", kPresetMetaData, {"bext", "LIST/INFO", "cart"}, {"id3 "}},
    };
    for (const auto& c : cases) {
        TFormatPresetMetaData preset;
        preset.metadataPolicy = c.policy;
        preset.chunkList = presetList;
        TChunkRecords kept = Records({Bext("kept"), MakeChunk("old cart", "cart"), Chunk("cue ", "c"),
                                      MakeChunk("x", "LIST", "adtl"), Chunk("r64m", "r"), Chunk("smpl", "s"),
                                      Chunk("inst", "i")});
        TChunkRecords trailing = Records({Chunk("ID32", "old tag")});
        PrepareMetaDataForWriting(preset, trailing, kept, nullptr, false, {}, 1.0);
        EXPECT_EQ(Ids(kept.riffChunks), c.kept) << c.name;
        EXPECT_EQ(Ids(trailing.riffChunks), c.trailing) << c.name;
        if (c.policy == kSourceMetaData) {
            EXPECT_EQ(kept.riffChunks[2].data, "cart from preset") << c.name; // the preset's cart, only it
            EXPECT_EQ(kept.riffChunks[2].level, 1) << c.name;
        }
    }
}

TEST_F(MetaDataOnSaveTest, PreparationDetails)
{
    // Records of another file type go; the preset's options come from its "$mp$",
    // the source's are added; a time reference is scaled.
    TFormatPresetMetaData preset;
    preset.fileType = 3;
    preset.metadataPolicy = kPresetMetaData;
    TBextHeader bext = DefaultBextHeader();
    SetBextTimeReference(bext, 96000);
    preset.chunkList = MakeChunk(MakeBext(bext, {}), "bext") + OptionsChunk({kOptionMd5});
    TChunkRecords kept = Records({Chunk("junk", "1")});
    kept.setFileType(4);
    TChunkRecords trailing;
    PrepareMetaDataForWriting(preset, trailing, kept, nullptr, false, OptionsChunk({kOptionUmid}), 2.0);
    EXPECT_TRUE(HasOption(preset.processOptions, kOptionMd5));
    EXPECT_TRUE(HasOption(preset.processOptions, kOptionUmid));
    EXPECT_FALSE(HasOption(preset.processOptions, kOptionCartMarkers)); // the preset's own options
    EXPECT_EQ(GetTimeReference(preset.chunkList), 48000);
    EXPECT_EQ(Ids(kept.riffChunks), (QList<QByteArray>{"bext", "$mp$"}));
    EXPECT_EQ(kept.fileType(), 3);

    // Default metadata only when there is nothing else.
    MetaDataHooks().loadDefaultMetaData = &StoredDefault;
    TFormatPresetMetaData empty;
    TChunkRecords none;
    TChunkRecords noTrailing;
    PrepareMetaDataForWriting(empty, noTrailing, none, nullptr, true, {}, 1.0);
    EXPECT_EQ(Ids(none.riffChunks), QList<QByteArray>{"LIST/INFO"});
    TFormatPresetMetaData own;
    own.chunkList = Bext("own");
    TChunkRecords ownKept;
    PrepareMetaDataForWriting(own, noTrailing, ownKept, nullptr, true, {}, 1.0);
    EXPECT_EQ(Ids(ownKept.riffChunks), QList<QByteArray>{"bext"});

    // ReplayGain asked for: the tag gets the placeholders the patch needs.
    TFormatPresetMetaData gain;
    gain.chunkList = Info({{"INAM", "x"}}) + OptionsChunk({kOptionReplayGain});
    TChunkRecords gainKept;
    TChunkRecords gainTrailing;
    PrepareMetaDataForWriting(gain, gainTrailing, gainKept, nullptr, false, {}, 1.0);
    ASSERT_EQ(Ids(gainTrailing.riffChunks), QList<QByteArray>{"id3 "});
    EXPECT_TRUE(gainTrailing.riffChunks[0].data.contains(QByteArray("REPLAYGAIN_TRACK_GAIN\0+000.00 dB", 32)));
}

TEST_F(MetaDataOnSaveTest, ChunkListToRecords)
{
    TChunkRecords kept = Records({Bext("old"), MakeChunk("y", "LIST", "adtl")});
    TChunkRecords trailing = Records({Chunk("ID3 ", "old")});
    EXPECT_FALSE(UpdateChunkListWithEditableMetaData({}, trailing, kept));
    EXPECT_TRUE(UpdateChunkListWithEditableMetaData(Bext("new") + Chunk("id3 ", "tag") + Info({{"INAM", "odd"}}),
                                                    trailing, kept));
    // Every record of a chunk's id goes: "LIST"/"INFO" also takes the adtl list.
    EXPECT_EQ(Ids(kept.riffChunks), (QList<QByteArray>{"bext", "LIST/INFO"}));
    EXPECT_EQ(Ids(trailing.riffChunks), QList<QByteArray>{"id3 "}); // one ID3v2 chunk, whatever its old id
    EXPECT_EQ(kept.riffChunks[1].data.size() % 2, 0);

    TLogCapture log;
    const QByteArray invalid("bext\0\0\0\0", 8);
    EXPECT_FALSE(UpdateChunkListWithEditableMetaData(invalid, trailing, kept));
    EXPECT_FALSE(UpdateChunkListWithEditableMetaData(invalid, trailing, kept));
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("UpdateChunkListWithEditableMetaData (929)")), 1);
    // A size past the end stops the walk; what came before stays.
    TChunkRecords cut;
    EXPECT_TRUE(UpdateChunkListWithEditableMetaData(Chunk("bext", "b") + QByteArray("iXML\xFF\xFF\x00\x00", 8) + "x",
                                                    trailing, cut));
    EXPECT_EQ(Ids(cut.riffChunks), QList<QByteArray>{"bext"});
}

TEST_F(MetaDataOnSaveTest, AppendedChunksAndTheirOrder)
{
    TMetaDataSaveInfo info;
    info.chunkRecords = Records({Bext("first"), Info({{"INAM", "T"}}), Bext("second"), Chunk("id3 ", "skip"),
                                 Chunk("id31", "skip"), Chunk("ID3 ", "kept"), Chunk("MD5 ", QByteArray(16, 'm')),
                                 OptionsChunk({kOptionUsid})})
                            .riffChunks;
    QByteArray digest(16, '\0');
    digest[0] = char(0xD4);
    digest[15] = char(0x7E);
    info.md5Digest = digest;
    info.samplerData = std::make_shared<TSamplerMetaData>();
    TMetaDataProcessOptions options;
    const TChunkMap map = MakeAppendedChunks(info, m_pattern, options);
    EXPECT_TRUE(HasOption(options, kOptionUsid)); // from the "$mp$" record
    EXPECT_FALSE(HasOption(options, kOptionCartMarkers));
    EXPECT_EQ(map.keys(), (QList<QByteArray>{"ID3 ", "LISTINFO", "MD5 ", "SampleLoop0smpl", "SampleLoop1inst", "bext"}));
    const QByteArray md5 = FindChunk(map.value("MD5 "), "MD5 ");
    EXPECT_EQ(uint8_t(md5[0]), 0x7E);
    EXPECT_EQ(uint8_t(md5[15]), 0xD4);
    TBextHeader bext;
    ParseBext(FindChunk(map.value("bext"), "bext"), bext);
    EXPECT_EQ(ReadFixedText(bext.description, 256), u"second");

    // Appended after the audio, INFO before bext, sizes right.
    const QString path = wave(QStringLiteral("append.wav"), 4000);
    TMetaDataSaveInfo simple;
    simple.chunkRecords = Records({Bext("B"), Info({{"INAM", "T"}})}).riffChunks;
    EXPECT_TRUE(AppendMetaDataToFile(path, simple, m_pattern, TMetaDataProcessOptions()));
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), uint32_t(bytes.size() - 8));
    const qsizetype infoAt = bytes.indexOf("LIST");
    const qsizetype bextAt = bytes.indexOf("bext");
    EXPECT_GT(infoAt, bytes.indexOf("data") + 4000);
    EXPECT_LT(infoAt, bextAt);
    const auto file = read(path);
    EXPECT_EQ(file->frameCount(), 1000);
    TInfoMap infoMap;
    ParseInfoList(infoMap, FindChunk(file->formatSpec.properties.attributeBytes, "LIST", "INFO"));
    EXPECT_EQ(infoMap.value("INAM"), "T");
}

TEST_F(MetaDataOnSaveTest, OddAudioGetsItsPadByte)
{
    const QString path = wave(QStringLiteral("odd.wav"), 4001);
    TMetaDataSaveInfo info;
    info.chunkRecords = Records({Bext("B")}).riffChunks;
    EXPECT_TRUE(AppendMetaDataToFile(path, info, m_pattern, TMetaDataProcessOptions()));
    const auto file = read(path);
    EXPECT_FALSE(FindChunk(file->formatSpec.properties.attributeBytes, "bext").isEmpty());
}

TEST_F(MetaDataOnSaveTest, TwoGigabyteLimitWithoutRf64)
{
    static QString warned;
    MetaDataHooks().warnUser = [](const QString& text) { warned = text; };

    TMetaDataSaveInfo info;
    info.chunkRecords = Records({Info({{"INAM", "T"}})}).riffChunks;
    const qsizetype chunkSize = MakeChunkFromRecord(info.chunkRecords[0]).size();
    const QString probe = wave(QStringLiteral("probe.wav"), 0);
    const int64_t headerSize = QFile(probe).size();
    for (const int64_t slack : {int64_t(1), int64_t(-1)}) {
        SCOPED_TRACE(slack);
        warned.clear();
        // Even lengths: one with the total just below the limit, one just above.
        const int64_t dataBytes = 0x7FFFFFFF - chunkSize - headerSize - slack;
        const QString path = wave(QStringLiteral("big%1.wav").arg(slack), dataBytes);
        const int64_t before = QFile(path).size();
        EXPECT_EQ(AppendMetaDataToFile(path, info, m_pattern, TMetaDataProcessOptions()), slack > 0);
        if (slack > 0) {
            EXPECT_EQ(QFile(path).size(), before + chunkSize);
            EXPECT_TRUE(warned.isEmpty());
        } else {
            EXPECT_EQ(QFile(path).size(), before);
            EXPECT_TRUE(warned.startsWith(u"Could not save all metadata")) << warned.toStdString();
        }
        QFile::remove(path);
    }
}

TEST_F(MetaDataOnSaveTest, Rf64BeyondFourGigabytes)
{
    const QString path = wave(QStringLiteral("rf64.wav"), 5000000000LL, {}, true);
    TMetaDataSaveInfo info;
    info.chunkRecords = Records({Bext("big")}).riffChunks;
    EXPECT_TRUE(AppendMetaDataToFile(path, info, m_pattern, TMetaDataProcessOptions()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(48);
    EXPECT_EQ(head.left(4), "RF64");
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 4), 0xFFFFFFFFu);
    EXPECT_EQ(qFromLittleEndian<quint64>(head.constData() + 20), uint64_t(file.size() - 8));
    file.seek(file.size() - MakeChunkFromRecord(info.chunkRecords[0]).size());
    EXPECT_EQ(file.read(4), "bext");
    file.close();
    QFile::remove(path);
}

TEST_F(MetaDataOnSaveTest, ReplayGainPatchedInPlace)
{
    const QByteArray tag = AddReplayGainPlaceholders(Id3Bytes::TextTag({{"TIT2", "Song"}}));
    const QByteArray trailing = MakeChunk(tag, "id3 ");
    TMetaDataProcessOptions options;
    options.flags[kOptionReplayGain] = true;

    for (const bool measured : {true, false}) {
        SCOPED_TRACE(measured);
        const QString path = wave(QStringLiteral("gain%1.wav").arg(measured), 4000, trailing);
        const QByteArray before = ReadAll(path);
        TMetaDataSaveInfo info;
        if (measured)
            info.loudness = {-23.0f, 5.0f, -20.0f, -18.0f, -19.0f, -1.0f};
        EXPECT_TRUE(AppendMetaDataToFile(path, info, m_pattern, options));
        const QByteArray after = ReadAll(path);
        ASSERT_EQ(after.size(), before.size()); // no other metadata: only the header rewritten
        const QByteArray stored = FindId3Chunk(read(path)->formatSpec.properties.attributeBytes);
        QMap<QString, QString> texts;
        for (const QByteArray& body : ExtractId3Frames(stored).values("TXXX")) {
            QString description;
            const QString value = Id3FrameValue("TXXX", body, &description);
            texts.insert(description, value);
        }
        // Not measured: the placeholders go, a player would take them for values.
        EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), measured ? u"+3.59 dB" : u"");
        EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")), measured ? u"0.891251" : u"");
        EXPECT_EQ(Id3FrameValue("TIT2", ExtractId3Frames(stored).value("TIT2")), u"Song");
        EXPECT_NE(after, before);
        if (measured && !ToolRun::FfprobePath().isEmpty()) {
            const QJsonObject tags = ToolRun::Probe(path).value(u"format").toObject().value(u"tags").toObject();
            EXPECT_EQ(tags.value(u"title").toString(), u"Song");
            EXPECT_EQ(tags.value(u"REPLAYGAIN_TRACK_GAIN").toString(), u"+3.59 dB");
            EXPECT_EQ(tags.value(u"REPLAYGAIN_TRACK_PEAK").toString(), u"0.891251");
        }
    }
}

TEST_F(MetaDataOnSaveTest, FilesThatCannotTakeMetadata)
{
    TMetaDataSaveInfo info;
    info.chunkRecords = Records({Bext("B")}).riffChunks;
    const QString tiny = m_folder.filePath(QStringLiteral("tiny.wav"));
    ASSERT_TRUE(Put(tiny, QByteArray("RIFF\x04\0\0\0WAVE", 12)));
    TLogCapture quiet;
    EXPECT_FALSE(AppendMetaDataToFile(tiny, info, m_pattern, TMetaDataProcessOptions()));
    EXPECT_EQ(ReadAll(tiny).size(), 12);
    EXPECT_FALSE(AppendMetaDataToFile(m_folder.filePath(QStringLiteral("missing.wav")), info, m_pattern,
                                      TMetaDataProcessOptions()));
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("missing.wav"))));
}

} // namespace
