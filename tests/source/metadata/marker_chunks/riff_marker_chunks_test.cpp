#include "source/metadata/marker_chunks/riff_marker_chunks.h"

#include "source/metadata/chunks/chunk_list.h"
#include "tests/source/metadata/riff_bytes.h"

#include <gtest/gtest.h>

namespace {

using RiffBytes::Chunk;
using RiffBytes::Le;

struct TCueMarkerSpec
{
    int32_t type;
    int64_t position;
};

TMarker* New(const char* name, int64_t position, int32_t type)
{
    return new TMarker(QString::fromUtf8(name), {}, position, type, 0, 0);
}

TChunkRecords RecordsOf(const QList<QByteArray>& chunks)
{
    TChunkRecords records;
    records.setFileType(3);
    for (const QByteArray& chunk : chunks)
        records.riffChunks.append(ChunkRecordFromChunk(chunk));
    return records;
}

QList<QByteArray> IdsOf(const TChunkRecords& records)
{
    QList<QByteArray> ids;
    for (const TChunkRecord& record : records.riffChunks)
        ids.append(ChunkIdText(record.id));
    return ids;
}

QByteArray CuePoint(uint32_t id, uint32_t position, uint32_t blockStart = 0, uint32_t sampleOffset = UINT32_MAX)
{
    return Le(id, 4) + Le(position, 4) + "data" + Le(0, 4) + Le(blockStart, 4)
        + Le(sampleOffset == UINT32_MAX ? position : sampleOffset, 4);
}

QByteArray Cue(const QList<QByteArray>& points, uint32_t count = UINT32_MAX)
{
    QByteArray data = Le(count == UINT32_MAX ? uint32_t(points.size()) : count, 4);
    for (const QByteArray& point : points)
        data += point;
    return Chunk("cue ", data);
}

QByteArray Label(uint32_t id, const QByteArray& text)
{
    return Chunk("labl", Le(id, 4) + text + '\0');
}

QByteArray Adtl(const QByteArray& subChunks)
{
    return Chunk("LIST", "adtl" + subChunks);
}

class RiffMarkerChunksTest : public ::testing::Test
{
protected:
    void SetUp() override { m_saveErrors = SaveErrorMarkers(); }
    void TearDown() override { SetSaveErrorMarkers(m_saveErrors); }

    // The markers read from the chunks into an empty sequence.
    TRetainPtr<TMarkerSequence> read(TChunkRecords& records, bool skipExisting = false)
    {
        TRetainPtr<TMarkerSequence> sequence;
        TEditableMarkers target(sequence);
        ReadMarkerChunks(records, target, skipExisting);
        return sequence ? sequence : TRetainPtr<TMarkerSequence>(new TMarkerSequence());
    }

    bool m_saveErrors = false;
};

TEST_F(RiffMarkerChunksTest, OneGenericMarkerByteForByte)
{
    TMarkerSequence sequence;
    sequence.insertMarker(New("Intro", 1000, kMarkerGeneric))->setId(0);
    const QList<QByteArray> chunks = WriteRiffMarkerChunks(sequence);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0], QByteArray("cue ") + Le(28, 4) + Le(1, 4) + CuePoint(1, 1000));
    EXPECT_EQ(chunks[0].size(), 36);
    const QByteArray note = QByteArray("note") + Le(12, 4) + Le(1, 4) + QByteArray("type=0\0\0", 8);
    EXPECT_EQ(chunks[1], QByteArray("LIST") + Le(42, 4) + "adtl" + "labl" + Le(10, 4) + Le(1, 4)
                             + QByteArray("Intro\0", 6) + note);
    EXPECT_EQ(chunks[1].size(), 50);
}

TEST_F(RiffMarkerChunksTest, WhatIsWritten)
{
    TMarkerSequence temporary;
    temporary.insertMarker(New("t", 5, kMarkerTemporary));
    EXPECT_TRUE(WriteRiffMarkerChunks(temporary).isEmpty());

    SetSaveErrorMarkers(false);
    TMarkerSequence errors;
    errors.insertMarker(New("e", 5, kMarkerErrorStart));
    EXPECT_TRUE(WriteRiffMarkerChunks(errors).isEmpty());
    SetSaveErrorMarkers(true);
    EXPECT_EQ(WriteRiffMarkerChunks(errors).size(), 2);

}

TEST_F(RiffMarkerChunksTest, MarkersBeyond32BitsStayOutOfTheCueChunk)
{
    // A cue point holds 32 bits: a marker beyond them would come back at
    // another position, so it is left to the broadcast marker chunk. The
    // note and "ltxt" place a partner by a 32-bit range length.
    const int64_t last = 0xFFFFFFFFLL;
    const struct
    {
        const char* name;
        QList<TCueMarkerSpec> markers; // a start's right partner is the marker after it
        QList<int64_t> cuePoints;
        QList<int64_t> ranges; // "ltxt" lengths
    } cases[] = {
        {"beyond 32 bits alone", {{kMarkerGeneric, last + 0x11}}, {}, {}},
        {"the last 32-bit position", {{kMarkerGeneric, last}}, {last}, {}},
        {"the first beyond", {{kMarkerGeneric, 1000}, {kMarkerGeneric, last + 1}}, {1000}, {}},
        {"a range ending beyond 32 bits", {{kMarkerRegionStart, last - 10}, {kMarkerRegionEnd, last + 10}}, {last - 10},
         {20}},
        {"a range longer than 32 bits", {{kMarkerRegionStart, 5}, {kMarkerRegionEnd, last + 10}}, {5}, {}},
        {"a range beyond 32 bits", {{kMarkerRegionStart, last + 1}, {kMarkerRegionEnd, last + 9}}, {}, {}},
    };
    for (const auto& c : cases) {
        TMarkerSequence sequence;
        TMarker* previous = nullptr;
        for (const TCueMarkerSpec& spec : c.markers) {
            TMarker* marker = sequence.insertMarker(New("m", spec.position, spec.type)).get();
            if (previous && previous->type() == kMarkerRegionStart)
                previous->setRightLinkId(marker->id());
            previous = marker;
        }
        const QList<QByteArray> chunks = WriteRiffMarkerChunks(sequence);
        if (c.cuePoints.isEmpty()) {
            EXPECT_TRUE(chunks.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(chunks.size(), 2) << c.name;
        QList<QByteArray> points;
        for (qsizetype i = 0; i < c.cuePoints.size(); ++i)
            points.append(CuePoint(uint32_t(i + 1), uint32_t(c.cuePoints[i])));
        EXPECT_EQ(chunks[0], Cue(points)) << c.name;
        EXPECT_EQ(chunks[1].count("labl"), c.cuePoints.size()) << c.name;
        EXPECT_EQ(chunks[1].count("note"), c.cuePoints.size()) << c.name;
        EXPECT_EQ(chunks[1].count("ltxt"), c.ranges.size()) << c.name;
        EXPECT_EQ(chunks[1].contains("name2="), !c.ranges.isEmpty()) << c.name;
        for (const int64_t length : c.ranges)
            EXPECT_TRUE(chunks[1].contains(Le(uint64_t(length), 4) + "rgn ")) << c.name;
    }
}

TEST_F(RiffMarkerChunksTest, RangeWrittenOnceAndReadBackAsTwoMarkers)
{
    TMarkerSequence sequence;
    const TRetainPtr<TMarker> start = sequence.insertMarker(New("Verse", 100, kMarkerRegionStart));
    const TRetainPtr<TMarker> end = sequence.insertMarker(New("Verse end", 600, kMarkerRegionEnd));
    start->setRightLinkId(end->id());
    end->setLeftLinkId(start->id());
    end->setComment(QStringLiteral("fade"));
    const QList<QByteArray> chunks = WriteRiffMarkerChunks(sequence);
    ASSERT_EQ(chunks.size(), 2);
    const QByteArray ltxt = QByteArray("ltxt") + Le(20, 4) + Le(1, 4) + Le(500, 4) + "rgn " + QByteArray(8, '\0');
    EXPECT_TRUE(chunks[1].contains(ltxt));
    EXPECT_TRUE(chunks[1].contains("type=11|Id="));
    EXPECT_TRUE(chunks[1].contains("|name2=Verse end|type2=12|comment2=fade|"));

    TChunkRecords records = RecordsOf({Chunk("bext", "b"), chunks[0], chunks[1]});
    const TRetainPtr<TMarkerSequence> markers = read(records);
    ASSERT_EQ(markers->count(), 2); // the end's own cue point is a duplicate
    EXPECT_EQ(markers->at(0).id(), start->id());
    EXPECT_EQ(markers->at(0).name(), u"Verse");
    EXPECT_EQ(markers->at(0).rightLinkId(), end->id());
    EXPECT_EQ(markers->at(1).id(), end->id());
    EXPECT_EQ(markers->at(1).position(), 600);
    EXPECT_EQ(markers->at(1).comment(), u"fade");
    EXPECT_EQ(markers->at(1).leftLinkId(), start->id());
    EXPECT_EQ(IdsOf(records), QList<QByteArray>{"bext"}); // cue and adtl taken
}

TEST_F(RiffMarkerChunksTest, NamesWithLineBreaksComeBackOnce)
{
    // The end's own cue point and the start's note both name the end: the
    // names must match for the second copy to be dropped.
    const struct
    {
        const char* name;
        QByteArray label; // as stored
    } cases[] = {
        {"two\nlines", "two%0Alines"},
        {"cr\r\nlf\r", "cr%0D%0Alf%0D"},
        {"\n", "%0A"},
        {"100% done", "100% done"},
        {"literal %0A and %0d", "literal %250A and %250d"},
        {"50%25", "50%2525"},
        {"%%0A\n%", "%%250A%0A%"},
    };
    for (const auto& c : cases) {
        TMarkerSequence sequence;
        const TRetainPtr<TMarker> start = sequence.insertMarker(New("Verse", 100, kMarkerRegionStart));
        const TRetainPtr<TMarker> end = sequence.insertMarker(New(c.name, 600, kMarkerRegionEnd));
        start->setRightLinkId(end->id());
        sequence.insertMarker(New(c.name, 900, kMarkerGeneric));
        const QList<QByteArray> chunks = WriteRiffMarkerChunks(sequence);
        ASSERT_EQ(chunks.size(), 2) << c.name;
        EXPECT_EQ(chunks[1].count(Le(2, 4) + c.label + '\0'), 1) << c.name; // the end's label

        TChunkRecords records = RecordsOf(chunks);
        const TRetainPtr<TMarkerSequence> markers = read(records);
        ASSERT_EQ(markers->count(), 3) << c.name;
        EXPECT_EQ(markers->at(1).name(), QString::fromUtf8(c.name)) << c.name;
        EXPECT_EQ(markers->at(1).id(), end->id()) << c.name;
        EXPECT_EQ(markers->at(2).name(), QString::fromUtf8(c.name)) << c.name;
    }
}

TEST_F(RiffMarkerChunksTest, LabelsOfOtherApplicationsAreNotUnescaped)
{
    // Without the program's note a label is read as it stands, up to a line break.
    TChunkRecords records = RecordsOf({Cue({CuePoint(1, 10), CuePoint(2, 20)}),
                                       Adtl(Label(1, "x%0Ay") + Label(2, "50%25 off\nmore")
                                            + Chunk("note", Le(2, 4) + "a note"))});
    const TRetainPtr<TMarkerSequence> markers = read(records);
    ASSERT_EQ(markers->count(), 2);
    EXPECT_EQ(markers->at(0).name(), u"x%0Ay");
    EXPECT_EQ(markers->at(1).name(), u"50%25 off");
}

TEST_F(RiffMarkerChunksTest, TypePrefixesInLabels)
{
    const struct
    {
        const char* label;
        bool found;
        int32_t type;
        const char* rest;
    } cases[] = {
        {"[t-start]Track 1", true, 2, "Track 1"},
        {"[T-START]Track 1", true, 2, "Track 1"},
        {"Track 1 [t-end]", true, 3, "Track 1 "},
        {"a[t-splice]b[T-Splice]", true, 4, "ab"},
        {"[t-index][t-start]", true, 2, "[t-index]"},
        {"[t-stop]", false, 0, "[t-stop]"},
    };
    for (const auto& c : cases) {
        QString label = QString::fromLatin1(c.label);
        int32_t type = 0;
        EXPECT_EQ(TakeMarkerTypePrefix(label, type), c.found) << c.label;
        EXPECT_EQ(type, c.type) << c.label;
        EXPECT_EQ(label, QLatin1String(c.rest)) << c.label;
    }
}

TEST_F(RiffMarkerChunksTest, ReadingCuePointsOfOtherApplications)
{
    TChunkRecords records = RecordsOf({
        Cue({CuePoint(1, 4410, 0, 0), CuePoint(2, 100, 8), CuePoint(3, 200), CuePoint(4, 300)}),
        Adtl(Label(1, "[t-start]Track 1") + Label(3, "First line\r\nsecond") + Chunk("note", Le(3, 4) + "Mine")
             + Label(4, "caf\xE9")),
    });
    const TRetainPtr<TMarkerSequence> markers = read(records);
    ASSERT_EQ(markers->count(), 3);
    EXPECT_EQ(markers->at(0).position(), 200);
    EXPECT_EQ(markers->at(0).name(), u"First line");
    EXPECT_EQ(markers->at(1).position(), 300);
    EXPECT_EQ(markers->at(1).name(), QStringLiteral("caf\u00e9")); // not UTF-8: Latin-1
    EXPECT_EQ(markers->at(2).position(), 4410); // dwSampleOffset 0: dwPosition
    EXPECT_EQ(markers->at(2).type(), kMarkerTitleStart);
    EXPECT_EQ(markers->at(2).name(), u"Track 1");
    // The other application's note stays, in a list of its own.
    ASSERT_EQ(records.riffChunks.size(), 1);
    EXPECT_EQ(records.riffChunks[0].data, "adtl" + Chunk("note", Le(3, 4) + "Mine"));
    EXPECT_EQ(records.riffChunks[0].size, 4u + 16u);
}

TEST_F(RiffMarkerChunksTest, TwoCueChunksAndExistingMarkers)
{
    // Labels are found by cue id in every list, so the first chunk's point
    // takes label 1 of both lists: unnamed copies show the duplicate rule.
    TChunkRecords records = RecordsOf({Cue({CuePoint(1, 10)}), Cue({CuePoint(1, 10), CuePoint(2, 20)}),
                                       Adtl(Label(2, "B"))});
    const TRetainPtr<TMarkerSequence> markers = read(records);
    ASSERT_EQ(markers->count(), 2); // the second unnamed marker at 10 is dropped
    EXPECT_EQ(markers->at(1).name(), u"B");
    EXPECT_TRUE(records.riffChunks.isEmpty());

    TRetainPtr<TMarkerSequence> existing(new TMarkerSequence());
    existing->insertMarker(New("Other", 10, kMarkerGeneric));
    TEditableMarkers target(existing);
    TChunkRecords again = RecordsOf({Cue({CuePoint(1, 10), CuePoint(2, 20)}), Adtl(Label(1, "A") + Label(2, "B"))});
    ReadMarkerChunks(again, target, true); // skipExisting: any generic marker at 10 wins
    ASSERT_EQ(existing->count(), 2);
    EXPECT_EQ(existing->at(0).name(), u"Other");
}

TEST_F(RiffMarkerChunksTest, WhereTheWalkForOneCuePointStops)
{
    const QByteArray ltxt = Chunk("ltxt", Le(1, 4) + Le(50, 4) + "rgn " + QByteArray(8, '\0'));
    const QByteArray note = Chunk("note", Le(1, 4) + "type=11");
    const struct
    {
        const char* name;
        QList<QByteArray> lists;
        const char* markerName;
        bool partner;
        qsizetype listsLeft;
        bool listRemoved;
    } cases[] = {
        {"a damaged list ends the walk", {Adtl(QByteArray("labl") + Le(999, 4)), Adtl(Label(1, "late"))}, "", false, 2,
         false},
        {"damage after the label", {Adtl(Label(1, "first") + QByteArray("labl") + Le(999, 4)), Adtl(Label(1, "late"))},
         "first", false, 2, false},
        {"three taken: the next list is not read",
         {Adtl(Label(1, "one") + note + ltxt + Label(1, "again")), Adtl(Label(1, "late"))}, "again", true, 1, true},
        {"two taken: the next list is read", {Adtl(Label(1, "one") + ltxt), Adtl(Label(1, "late"))}, "late", true, 0,
         true},
        {"other cue ids stay", {Adtl(Label(2, "two") + Label(1, "one"))}, "one", false, 1, false},
    };
    for (const auto& c : cases) {
        QList<TChunkRecord> records = RecordsOf(c.lists).riffChunks;
        TMarker marker({}, {}, 100, 0, 0, 0);
        bool listRemoved = false;
        const TRetainPtr<TMarker> partner = ReadAssociatedData(marker, 1, records, listRemoved);
        EXPECT_EQ(marker.name(), QLatin1String(c.markerName)) << c.name;
        EXPECT_EQ(bool(partner), c.partner) << c.name;
        if (partner) {
            EXPECT_EQ(partner->position(), 150) << c.name;
        }
        EXPECT_EQ(records.size(), c.listsLeft) << c.name;
        EXPECT_EQ(listRemoved, c.listRemoved) << c.name;
    }
}

TEST_F(RiffMarkerChunksTest, DamagedChunks)
{
    const struct
    {
        const char* name;
        QList<QByteArray> chunks;
        qsizetype markers;
    } cases[] = {
        {"count beyond the cue points", {Cue({CuePoint(1, 10)}, 1000000)}, 1},
        {"cut cue point", {Chunk("cue ", Le(1, 4) + CuePoint(1, 10).left(20))}, 0},
        {"empty cue", {Chunk("cue ", {})}, 0},
        {"sub-chunk size past the list", {Cue({CuePoint(1, 10)}), Adtl(QByteArray("labl") + Le(0x7FFFFFF0, 4) + Le(1, 4))}, 1},
        {"sub-chunk shorter than a cue id", {Cue({CuePoint(1, 10)}), Adtl(QByteArray("labl") + Le(2, 4) + "xy")}, 1},
        {"ltxt too short", {Cue({CuePoint(1, 10)}), Adtl(Chunk("ltxt", Le(1, 4) + Le(5, 4)))}, 1},
        {"list of nothing", {Cue({CuePoint(1, 10)}), Chunk("LIST", "ad")}, 1},
    };
    for (const auto& c : cases) {
        TChunkRecords records = RecordsOf(c.chunks);
        EXPECT_EQ(read(records)->count(), c.markers) << c.name;
    }
}

} // namespace
