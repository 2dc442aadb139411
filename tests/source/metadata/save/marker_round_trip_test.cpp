// Markers through a saved WAV file and back: every type, channel
// selection and text, through the cue chunks, the broadcast marker chunk,
// or both; and the file stays readable by ffprobe.

#include "source/metadata/save/metadata_on_save.h"

#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/metadata/wave/wave_writer.h"
#include "source/audio_files/audio_file.h"
#include "audio_types/layout_registry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "tests/source/metadata/tool_run.h"
#include "tests/support/log_capture.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TMarkerSpec
{
    int32_t type;
    int64_t position;
    const char* name;
    const char* comment;
    uint64_t channelMask;
    int32_t flags;
    int32_t extra;
};

// Every type, the starts with their ends; Temporary must not come back.
const TMarkerSpec kMarkers[] = {
    {kMarkerGeneric, 10, "Intro", "", 0, 0, 0},
    {kMarkerTemporary, 15, "scratch", "", 0, 0, 0},
    {kMarkerTitleStart, 20, "Caf\u00e9 \u2603", "c\u00f6mment", 0b1, 2, 3},
    {kMarkerTitleEnd, 30, "Title end", "", 0b10, 0, 0},
    {kMarkerTitleSplice, 40, "a|b=c%d", "x|type=1|Id=5", 0b11, 0, 0},
    {kMarkerTitleIndex, 50, " padded ", " leading and trailing ", 0b110, 0, -7},
    {kMarkerLoopStart, 60, "Loop", "line one\nline two\r\nthree", uint64_t(1) << 63, 2, 0},
    {kMarkerLoopEnd, 70, "Loop end", "100% = all", 0, 0, 0},
    {kMarkerExclusionStart, 80, "", "", 0, 0, 0},
    {kMarkerExclusionEnd, 90, "", "", 0, 0, 0},
    {kMarkerPlaybackStart, 100, "Play", "", 0b100, 0, 0},
    {kMarkerRegionStart, 110, "Verse", "", 0, 0, 0},
    {kMarkerRegionEnd, 120, "Verse end", "fade", 0, 2, 0},
    {kMarkerErrorStart, 130, "Click", "", 0, 0, 0},
    {kMarkerErrorEnd, 140, "Click end", "", 0, 0, 0},
    {kMarkerCorrectionStart, 150, "Fix", "", 0, 0, 0},
    {kMarkerCorrectionEnd, 160, "Fix end \u00e9", "", 0, 0, 0},
};

enum class EWriters { Both, Cue, Broadcast };

class MarkerRoundTripTest : public ::testing::TestWithParam<EWriters>
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        TMetaDataHooks& hooks = MetaDataHooks();
        m_saved = {hooks.riff64.load(), hooks.writeRiffMarkers.load(), hooks.writeBwfMarkers.load(), SaveErrorMarkers()};
        hooks.riff64 = false;
        hooks.writeRiffMarkers = GetParam() != EWriters::Broadcast;
        hooks.writeBwfMarkers = GetParam() != EWriters::Cue;
        SetSaveErrorMarkers(true);
    }
    void TearDown() override
    {
        TMetaDataHooks& hooks = MetaDataHooks();
        hooks.riff64 = m_saved[0];
        hooks.writeRiffMarkers = m_saved[1];
        hooks.writeBwfMarkers = m_saved[2];
        SetSaveErrorMarkers(m_saved[3]);
    }

    TRetainPtr<TMarkerSequence> written()
    {
        TRetainPtr<TMarkerSequence> sequence(new TMarkerSequence());
        QHash<int32_t, TRetainPtr<TMarker>> starts;
        for (const TMarkerSpec& spec : kMarkers) {
            const TRetainPtr<TMarker> marker = sequence->insertMarker(
                new TMarker(QString::fromUtf8(spec.name), QString::fromUtf8(spec.comment), spec.position, spec.type,
                            spec.flags, spec.extra));
            marker->setChannelMask(spec.channelMask);
            const int32_t startType = PartnerMarkerType(spec.type);
            if (startType >= 0 && startType < spec.type && starts.contains(startType)) {
                starts[startType]->setRightLinkId(marker->id());
                marker->setLeftLinkId(starts[startType]->id());
            }
            starts.insert(spec.type, marker);
        }
        return sequence;
    }

    // Saved after 1000 frames of audio, then read back.
    TRetainPtr<TMarkerSequence> throughFile(const TRetainPtr<TMarkerSequence>& markers)
    {
        m_path = m_folder.filePath(QStringLiteral("markers.wav"));
        TChunkRecords records;
        int64_t frames = 0;
        int64_t dataSizePosition = 0;
        WriteWaveHeader(m_path, records, m_pattern, &frames, &dataSizePosition, nullptr, nullptr);
        EXPECT_TRUE(QFile(m_path).resize(frames + 4000));
        {
            TFile file(m_path, TFileOpenMode(EOpenFlag::ReadWrite));
            EXPECT_TRUE(FinishWaveHeader(file, dataSizePosition, 0, 4000, 1000, {}, 0));
        }
        TMetaDataSaveInfo info;
        info.markers = markers;
        EXPECT_TRUE(AppendMetaDataToFile(m_path, info, m_pattern, TMetaDataProcessOptions()));

        TAudioFile file;
        {
            TLogCapture quiet;
            ReadWaveInfo(file, m_path, false, &file.waveHeader, false, false, nullptr);
        }
        EXPECT_EQ(file.frameCount(), 1000);
        TChunkRecords read = ChunkRecordsOf(file);
        TRetainPtr<TMarkerSequence> sequence;
        TEditableMarkers target(sequence);
        ReadMarkerChunks(read, target, false);
        EXPECT_TRUE(read.riffChunks.isEmpty()) << "every marker chunk is taken";
        return sequence ? sequence : TRetainPtr<TMarkerSequence>(new TMarkerSequence());
    }

    QTemporaryDir m_folder;
    QString m_path;
    TSamplePattern m_pattern{kFormatInt16, 2, 44100};
    std::array<bool, 4> m_saved{};
};

TEST_P(MarkerRoundTripTest, EveryTypeChannelAndText)
{
    const TRetainPtr<TMarkerSequence> original = written();
    const TRetainPtr<TMarkerSequence> read = throughFile(original);
    const bool cue = GetParam() != EWriters::Broadcast;
    ASSERT_EQ(read->count(), original->count() - 1); // not the temporary marker

    QHash<TMarkerId, TMarkerId> newIds; // original id to read id
    qsizetype r = 0;
    for (qsizetype o = 0; o < original->count(); ++o) {
        const TMarker& want = original->at(o);
        if (want.type() == kMarkerTemporary)
            continue;
        const TMarker& got = read->at(r++);
        SCOPED_TRACE(want.name().toStdString());
        newIds.insert(want.id(), got.id());
        EXPECT_EQ(got.position(), want.position());
        EXPECT_EQ(got.type(), want.type());
        EXPECT_EQ(got.name(), want.name());
        EXPECT_EQ(got.comment(), want.comment());
        EXPECT_EQ(got.flags(), want.flags());
        EXPECT_EQ(got.channelMask(), want.channelMask()); // single channels and pairs suit both chunks
        if (cue) {
            EXPECT_EQ(got.extra(), want.extra());
            EXPECT_EQ(got.id(), want.id());
        } else {
            EXPECT_EQ(got.extra(), 0); // the broadcast chunk has no room for it
        }
    }
    // The links point at the same markers as before.
    for (qsizetype o = 0, i = 0; o < original->count(); ++o) {
        const TMarker& want = original->at(o);
        if (want.type() == kMarkerTemporary)
            continue;
        const TMarker& got = read->at(i++);
        EXPECT_EQ(got.rightLinkId(), want.rightLinkId() ? newIds.value(want.rightLinkId()) : 0) << o;
        EXPECT_EQ(got.leftLinkId(), want.leftLinkId() ? newIds.value(want.leftLinkId()) : 0) << o;
    }

    if (ToolRun::FfprobePath().isEmpty())
        return;
    QString failure;
    const QJsonObject probe = ToolRun::Probe(m_path, &failure);
    ASSERT_FALSE(probe.isEmpty()) << failure.toStdString();
    EXPECT_EQ(probe.value(u"streams").toArray().at(0).toObject().value(u"duration_ts").toInt(), 1000);
}

TEST_P(MarkerRoundTripTest, EveryChannelSelection)
{
    // The cue note keeps any selection; the broadcast chunk one channel or
    // the pair from the lowest selected one.
    const struct
    {
        uint64_t mask;
        uint64_t broadcast;
    } cases[] = {{0, 0},           {1, 1},         {0b101, 0b11}, {0xF0F0, 0x30},
                 {~uint64_t(0), 0b11}, {uint64_t(1) << 63 | 1, 0b11}, {uint64_t(1) << 40, uint64_t(1) << 40}};
    TRetainPtr<TMarkerSequence> original(new TMarkerSequence());
    int64_t position = 0;
    for (const auto& c : cases)
        original->insertMarker(new TMarker(QStringLiteral("m"), {}, position += 10, 0, 0, 0))->setChannelMask(c.mask);
    const TRetainPtr<TMarkerSequence> read = throughFile(original);
    ASSERT_EQ(read->count(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < read->count(); ++i) {
        const uint64_t expected = GetParam() == EWriters::Broadcast ? cases[i].broadcast : cases[i].mask;
        EXPECT_EQ(read->at(i).channelMask(), expected) << i;
    }
}

TEST_P(MarkerRoundTripTest, MarkersBeyond32BitsComeBackOnceAtTheirPositions)
{
    // Cue points hold 32 bits, the broadcast chunk 64. With cue chunks alone
    // a marker beyond 32 bits has no place in the file and is not written;
    // the end of a range that starts within them comes back through the
    // start's note and range length, as long as that length fits 32 bits.
    const int64_t last = 0xFFFFFFFFLL;
    const struct
    {
        const char* name;
        int32_t type;
        int64_t position;
        bool withCueAlone;
    } markers[] = {
        {"near", kMarkerGeneric, 1000, true},
        {"last", kMarkerGeneric, last, true},
        {"first beyond", kMarkerGeneric, last + 1, false},
        {"far", kMarkerGeneric, 0x123456789LL, false},
        {"Start", kMarkerRegionStart, last - 0x100, true},
        {"End", kMarkerRegionEnd, last + 0x100, true},
        {"Far start", kMarkerRegionStart, 0x200000000LL, false},
        {"Far end", kMarkerRegionEnd, 0x200001000LL, false},
        {"Long", kMarkerLoopStart, 100, true},
        {"Long end", kMarkerLoopEnd, last + 0x200, false},
    };
    TRetainPtr<TMarkerSequence> original(new TMarkerSequence());
    TRetainPtr<TMarker> start;
    for (const auto& m : markers) {
        const TRetainPtr<TMarker> marker =
            original->insertMarker(new TMarker(QString::fromLatin1(m.name), {}, m.position, m.type, 0, 0));
        if (start && PartnerMarkerType(m.type) == start->type()) {
            start->setRightLinkId(marker->id());
            marker->setLeftLinkId(start->id());
        }
        start = marker;
    }
    const TRetainPtr<TMarkerSequence> read = throughFile(original);

    const auto find = [&](const QString& name) -> const TMarker* {
        const TMarker* found = nullptr;
        for (qsizetype i = 0; i < read->count(); ++i) {
            if (read->at(i).name() == name) {
                EXPECT_FALSE(found) << name.toStdString() << " comes back twice";
                found = &read->at(i);
            }
        }
        return found;
    };
    qsizetype expected = 0;
    for (const auto& m : markers) {
        const TMarker* got = find(QString::fromLatin1(m.name));
        if (GetParam() == EWriters::Cue && !m.withCueAlone) {
            EXPECT_FALSE(got) << m.name;
            continue;
        }
        ++expected;
        ASSERT_TRUE(got) << m.name;
        EXPECT_EQ(got->position(), m.position) << m.name;
        EXPECT_EQ(got->type(), m.type) << m.name;
    }
    EXPECT_EQ(read->count(), expected);
    // A range across the 32-bit line keeps its links.
    const TMarker* rangeStart = find(QStringLiteral("Start"));
    const TMarker* rangeEnd = find(QStringLiteral("End"));
    ASSERT_TRUE(rangeStart && rangeEnd);
    EXPECT_EQ(rangeStart->rightLinkId(), rangeEnd->id());
    EXPECT_EQ(rangeEnd->leftLinkId(), rangeStart->id());
}

TEST_P(MarkerRoundTripTest, NamesWithLineBreaksComeBackOnce)
{
    const char* const names[] = {"Verse\nA", "Verse\r\nend %0A", "two\nlines\r"};
    TRetainPtr<TMarkerSequence> original(new TMarkerSequence());
    const TRetainPtr<TMarker> start =
        original->insertMarker(new TMarker(QString::fromUtf8(names[0]), {}, 100, kMarkerRegionStart, 0, 0));
    const TRetainPtr<TMarker> end =
        original->insertMarker(new TMarker(QString::fromUtf8(names[1]), {}, 600, kMarkerRegionEnd, 0, 0));
    start->setRightLinkId(end->id());
    end->setLeftLinkId(start->id());
    original->insertMarker(new TMarker(QString::fromUtf8(names[2]), {}, 900, kMarkerGeneric, 0, 0));
    const TRetainPtr<TMarkerSequence> read = throughFile(original);
    ASSERT_EQ(read->count(), 3);
    for (qsizetype i = 0; i < read->count(); ++i)
        EXPECT_EQ(read->at(i).name(), QString::fromUtf8(names[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Writers, MarkerRoundTripTest,
                         ::testing::Values(EWriters::Both, EWriters::Cue, EWriters::Broadcast),
                         [](const ::testing::TestParamInfo<EWriters>& info) {
                             return info.param == EWriters::Both  ? std::string("Both")
                                 : info.param == EWriters::Cue    ? std::string("Cue")
                                                                  : std::string("Broadcast");
                         });

} // namespace
