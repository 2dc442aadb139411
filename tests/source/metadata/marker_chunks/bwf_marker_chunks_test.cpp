#include "source/metadata/marker_chunks/bwf_marker_chunks.h"

#include "source/metadata/chunks/cart_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "tests/source/metadata/riff_bytes.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using RiffBytes::Le;
using RiffBytes::U32At;

// Entry k (from 1) of a whole "r64m" chunk.
QByteArray Entry(const QByteArray& chunk, int k)
{
    return chunk.mid(8 + (k - 1) * kBwfMarkerEntrySize, kBwfMarkerEntrySize);
}

TRetainPtr<TMarkerSequence> ReadEntries(const QByteArray& chunk, bool skipExisting = false,
                                        TRetainPtr<TMarkerSequence> sequence = {})
{
    TEditableMarkers target(sequence);
    ReadBwfMarkerChunk(ChunkRecordFromChunk(chunk), target, skipExisting);
    return sequence ? sequence : TRetainPtr<TMarkerSequence>(new TMarkerSequence());
}

// One entry of another kind: flags, label bytes, type word, vendor bytes.
QByteArray ForeignEntry(uint32_t flags, const QByteArray& label, uint32_t type, const QByteArray& vendor)
{
    QByteArray entry(kBwfMarkerEntrySize, '\0');
    qToLittleEndian<quint32>(flags, entry.data());
    qToLittleEndian<quint64>(77, entry.data() + 4);
    std::memcpy(entry.data() + 28, label.constData(), size_t(label.size()));
    std::memcpy(entry.data() + 288, vendor.constData(), size_t(std::min<qsizetype>(vendor.size(), 16)));
    qToLittleEndian<quint32>(type, entry.data() + 304);
    return MakeChunk(entry, "r64m");
}

TEST(BwfMarkerChunksTest, ChannelCodes)
{
    const struct
    {
        uint64_t mask;
        uint8_t code;
        uint64_t back;
    } cases[] = {
        {0, 0, 0},       {0b1, 64, 0b1},   {0b100, 66, 0b100},      {uint64_t(1) << 63, 127, uint64_t(1) << 63},
        {0b11, 128, 0b11}, {0b1100, 130, 0b1100}, {0b111, 128, 0b11}, {0b101, 128, 0b11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelCodeFromMask(c.mask), c.code) << c.mask;
        EXPECT_EQ(ChannelMaskFromCode(c.code), c.back) << c.mask;
    }
    EXPECT_EQ(ChannelMaskFromCode(255), ~uint64_t(0));
}

TEST(BwfMarkerChunksTest, LinksSurviveAsEntryNumbers)
{
    TMarkerSequence sequence;
    const TRetainPtr<TMarker> start = sequence.insertMarker(new TMarker(QStringLiteral("S"), QStringLiteral("c"), 100, kMarkerRegionStart, 2 | 0x200, 7));
    const TRetainPtr<TMarker> end = sequence.insertMarker(new TMarker(QStringLiteral("E"), {}, 600, kMarkerRegionEnd, 0, 0));
    sequence.insertMarker(new TMarker(QStringLiteral("t"), {}, 300, kMarkerTemporary, 0, 0));
    start->setId(10);
    start->setRightLinkId(20);
    start->setChannelMask(0b100);
    end->setId(20);
    end->setLeftLinkId(10);
    end->setRightLinkId(999); // not numbered: 0

    const QList<QByteArray> chunks = WriteBwfMarkerChunk(sequence);
    ASSERT_EQ(chunks.size(), 1);
    const QByteArray chunk = chunks[0];
    ASSERT_EQ(chunk.size(), 8 + 2 * kBwfMarkerEntrySize); // the temporary marker is not written
    EXPECT_EQ(U32At(chunk, 4), uint32_t(2 * kBwfMarkerEntrySize));
    const QByteArray first = Entry(chunk, 1);
    EXPECT_EQ(U32At(first, 0), 0x11u);
    EXPECT_EQ(qFromLittleEndian<quint64>(first.constData() + 4), 100u);
    EXPECT_EQ(first.mid(28, 4), QByteArray("S\0c\0", 4));
    EXPECT_EQ(U32At(first, 304), 11u);
    EXPECT_EQ(U32At(first, 308), 2u | 66u << 8); // locked flag only, channel code 66
    EXPECT_EQ(U32At(first, 312), 2u);
    EXPECT_EQ(U32At(first, 316), 0u);
    EXPECT_EQ(U32At(Entry(chunk, 2), 312), 0u);
    EXPECT_EQ(U32At(Entry(chunk, 2), 316), 1u);

    const TRetainPtr<TMarkerSequence> read = ReadEntries(chunk);
    ASSERT_EQ(read->count(), 2);
    const TMarker& readStart = read->at(0);
    const TMarker& readEnd = read->at(1);
    EXPECT_EQ(readStart.rightLinkId(), readEnd.id()); // restored to the new ids
    EXPECT_EQ(readEnd.leftLinkId(), readStart.id());
    EXPECT_EQ(readEnd.rightLinkId(), 0);
    EXPECT_EQ(readStart.type(), kMarkerRegionStart);
    EXPECT_EQ(readStart.flags(), 2);
    EXPECT_EQ(readStart.channelMask(), 0b100u);
    EXPECT_EQ(readStart.comment(), u"c");
    EXPECT_EQ(readStart.extra(), 0);
    EXPECT_TRUE(WriteBwfMarkerChunk(TMarkerSequence()).isEmpty());
}

TEST(BwfMarkerChunksTest, LongLabels)
{
    const QString name300 = QString(99, QChar(0x20AC)) + QStringLiteral("ab"); // 297 + 2 bytes of UTF-8
    const QString name250 = QString(250, u'n');
    const struct
    {
        const char* name;
        QString markerName;
        QString comment;
        qsizetype nameBytes;
        QString readComment;
    } cases[] = {
        {"300 bytes: 255 cut before a character, no comment", name300, QStringLiteral("c"), 255, {}},
        {"250 bytes and a comment cut to 4", name250, QStringLiteral("comment"), 250, QStringLiteral("comm")},
        {"253 bytes leave one byte", QString(253, u'n'), QStringLiteral("comment"), 253, QStringLiteral("c")},
        {"254 bytes leave no room", QString(254, u'n'), QStringLiteral("comment"), 254, {}},
    };
    for (const auto& c : cases) {
        TMarkerSequence sequence;
        sequence.insertMarker(new TMarker(c.markerName, c.comment, 1, 0, 0, 0));
        const QByteArray chunk = WriteBwfMarkerChunk(sequence)[0];
        const QByteArray label = Entry(chunk, 1).mid(28, 256);
        EXPECT_EQ(label.indexOf('\0'), c.nameBytes) << c.name;
        const TRetainPtr<TMarkerSequence> read = ReadEntries(chunk);
        ASSERT_EQ(read->count(), 1) << c.name;
        EXPECT_EQ(read->at(0).name().toUtf8().size(), c.nameBytes) << c.name;
        EXPECT_EQ(read->at(0).comment(), c.readComment) << c.name;
    }
}

TEST(BwfMarkerChunksTest, EntriesOfOtherApplications)
{
    const QByteArray ours = WriteBwfMarkerChunk([] {
        TMarkerSequence sequence;
        sequence.insertMarker(new TMarker(QStringLiteral("x"), {}, 1, 0, 0, 0));
        return sequence;
    }())[0].mid(8 + 288, 16);
    const struct
    {
        const char* name;
        QByteArray chunk;
        qsizetype count;
        QString markerName;
        int32_t type;
    } cases[] = {
        {"Latin-1 label", ForeignEntry(0x01, "caf\xE9", 11, "other vendor...."), 1, QStringLiteral("caf\u00e9"), 0},
        {"UTF-8 label, other vendor", ForeignEntry(0x11, "caf\xC3\xA9", 11, "other vendor...."), 1,
         QStringLiteral("caf\u00e9"), 0},
        {"our vendor, type beyond 16", ForeignEntry(0x11, "x", 40, ours), 1, QStringLiteral("x"), 0},
        {"our vendor", ForeignEntry(0x11, "x", 6, ours), 1, QStringLiteral("x"), 6},
        {"not valid", ForeignEntry(0x10, "x", 6, ours), 0, {}, 0},
        {"short record", MakeChunk(QByteArray(100, '\x01'), "r64m"), 0, {}, 0},
    };
    for (const auto& c : cases) {
        const TRetainPtr<TMarkerSequence> read = ReadEntries(c.chunk);
        ASSERT_EQ(read->count(), c.count) << c.name;
        if (c.count == 0)
            continue;
        EXPECT_EQ(read->at(0).name(), c.markerName) << c.name;
        EXPECT_EQ(read->at(0).type(), c.type) << c.name;
        EXPECT_EQ(read->at(0).position(), 77) << c.name;
    }
}

TEST(BwfMarkerChunksTest, CartPostTimers)
{
    TCartHeader cart;
    MakeDefaultCart(cart);
    const auto set = [&](int slot, const char* usage, uint32_t value) {
        std::memcpy(cart.postTimers[slot].usage, usage, 4);
        cart.postTimers[slot].value = value;
    };
    set(0, "AUDs", 1000);
    set(1, "AUDe", 5000);
    set(2, "MRK ", 300);
    set(3, "EODs", 8000);
    set(5, "SEC1", 42);
    const TChunkRecord record = ChunkRecordFromChunk(MakeChunk(MakeCart(cart, {}), "cart"));
    TRetainPtr<TMarkerSequence> sequence;
    TEditableMarkers target(sequence);
    EXPECT_EQ(ReadCartPostTimers(record, target, false), 5);
    const QList<QPair<QString, int32_t>> expected = {{"SEC1", 0}, {"MRK", 0}, {"AUDs", 11}, {"AUDe", 12}, {"EODs", 0}};
    ASSERT_EQ(sequence->count(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sequence->at(i).name(), expected[i].first) << i;
        EXPECT_EQ(sequence->at(i).type(), expected[i].second) << i;
    }
    EXPECT_EQ(ReadCartPostTimers(ChunkRecordFromChunk(MakeChunk("short", "cart")), target, false), 0);
}

TEST(BwfMarkerChunksTest, CopiesOfCueMarkersAreDropped)
{
    TMarkerSequence sequence;
    sequence.insertMarker(new TMarker(QStringLiteral("A"), {}, 10, kMarkerLoopStart, 0, 0));
    TChunkRecords records;
    records.setFileType(3);
    for (const QByteArray& chunk : WriteRiffMarkerChunks(sequence) + WriteBwfMarkerChunk(sequence))
        records.riffChunks.append(ChunkRecordFromChunk(chunk));
    // A renamed copy in the broadcast chunk: still dropped, the cue pass came first.
    records.riffChunks[2].data.replace(28, 1, "B");
    TRetainPtr<TMarkerSequence> read;
    TEditableMarkers target(read);
    ReadMarkerChunks(records, target, false);
    ASSERT_EQ(read->count(), 1);
    EXPECT_EQ(read->at(0).name(), u"A");
    EXPECT_TRUE(records.riffChunks.isEmpty());
}

} // namespace
