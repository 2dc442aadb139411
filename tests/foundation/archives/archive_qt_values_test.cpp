// Qt values in both archive forms: round trips, the fixed keys, older keys,
// missing and damaged entries.

#include "foundation/archives/archive_qt_values.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/window_state_blob.h"

#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

namespace {

class ArchiveQtValues : public ::testing::TestWithParam<int>
{
protected:
    bool isXml() const { return GetParam() == 1; }
};

INSTANTIATE_TEST_SUITE_P(BothForms, ArchiveQtValues, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Xml" : "Binary"; });

TEST_P(ArchiveQtValues, GeometryLivesInSectionsWithFixedKeys)
{
    TArchiveSerializer writer(GetParam(), "A");
    QRect rect;
    rect.setCoords(10, 20, 30, 40);
    ArchiveWriteRect(rect, writer, "r");
    ArchiveWriteSize(QSize(640, 480), writer, "sz");
    ArchiveWritePoint(QPoint(-5, 7), writer, "pt");
    {
        TArchiveWriteSection partial(writer, "part");
        writer.writeInt(3, "T");
        writer.writeInt(9, "h");
    }
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);
    {
        TArchiveReadSection section(reader, "r");
        ASSERT_TRUE(section.exists());
        EXPECT_EQ(reader.readInt(0, "L"), 10);
        EXPECT_EQ(reader.readInt(0, "T"), 20);
        EXPECT_EQ(reader.readInt(0, "R"), 30);
        EXPECT_EQ(reader.readInt(0, "B"), 40);
    }
    QRect readRect(1, 1, 1, 1);
    EXPECT_TRUE(ArchiveReadRect(readRect, reader, "r"));
    EXPECT_EQ(readRect, rect);
    QSize size;
    EXPECT_TRUE(ArchiveReadSize(size, reader, "sz"));
    EXPECT_EQ(size, QSize(640, 480));
    QPoint point;
    EXPECT_TRUE(ArchiveReadPoint(point, reader, "pt"));
    EXPECT_EQ(point, QPoint(-5, 7));

    // Absent sections give the defaults; missing fields keep theirs.
    readRect = QRect(1, 1, 1, 1);
    EXPECT_FALSE(ArchiveReadRect(readRect, reader, "absent"));
    EXPECT_EQ(readRect.left(), 0);
    EXPECT_EQ(readRect.top(), 0);
    EXPECT_EQ(readRect.right(), -1);
    EXPECT_EQ(readRect.bottom(), -1);
    size = QSize(1, 1);
    EXPECT_FALSE(ArchiveReadSize(size, reader, "absent"));
    EXPECT_EQ(size, QSize(-1, -1));
    point = QPoint(1, 1);
    EXPECT_FALSE(ArchiveReadPoint(point, reader, "absent"));
    EXPECT_EQ(point, QPoint(0, 0));
    EXPECT_TRUE(ArchiveReadRect(readRect, reader, "part"));
    EXPECT_EQ(readRect.top(), 3);
    EXPECT_EQ(readRect.bottom(), -1);
    EXPECT_TRUE(ArchiveReadSize(size, reader, "part"));
    EXPECT_EQ(size, QSize(-1, 9));
}

TEST_P(ArchiveQtValues, StringListsReadTheirOlderUtf8Form)
{
    TArchiveSerializer writer(GetParam(), "A");
    const QStringList list{QStringLiteral("one"), QString(), QString::fromUtf8("drei – 三")};
    ArchiveWriteStringList(list, writer, "list");
    {
        TArchiveWriteSection older(writer, "old");
        writer.writeInt(2, "num");
        writer.writeCString(QString::fromUtf8("ä").toUtf8(), TArchiveKey("s", 0));
        writer.writeCString("b", TArchiveKey("s", 1));
    }
    {
        // A damaged count far beyond what is stored.
        TArchiveWriteSection damaged(writer, "big");
        writer.writeInt(2000000000, "num");
        writer.writeString(QStringLiteral("only"), TArchiveKey("S", 0));
    }
    {
        TArchiveWriteSection negative(writer, "negative");
        writer.writeInt(-3, "num");
    }
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);
    QStringList read{QStringLiteral("stale")};
    EXPECT_TRUE(ArchiveReadStringList(read, reader, "list"));
    EXPECT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], list[0]);
    EXPECT_TRUE(read[1].isEmpty());
    EXPECT_EQ(read[2], list[2]);
    EXPECT_TRUE(ArchiveReadStringList(read, reader, "old"));
    EXPECT_EQ(read, (QStringList{QString::fromUtf8("ä"), QStringLiteral("b")}));
    EXPECT_TRUE(ArchiveReadStringList(read, reader, "big"));
    ASSERT_EQ(read.size(), 65536);
    EXPECT_EQ(read.front(), QStringLiteral("only"));
    EXPECT_TRUE(read.back().isEmpty());
    EXPECT_TRUE(ArchiveReadStringList(read, reader, "negative"));
    EXPECT_TRUE(read.isEmpty());
    read = QStringList{QStringLiteral("kept")};
    EXPECT_FALSE(ArchiveReadStringList(read, reader, "absent"));
    EXPECT_EQ(read, QStringList{QStringLiteral("kept")});
}

TEST_P(ArchiveQtValues, StringMapsKeepTheirPairsAndAnEmptyMapLeavesNoTrace)
{
    TArchiveSerializer writer(GetParam(), "A");
    QMap<QString, QString> map;
    map.insert(QStringLiteral("b"), QStringLiteral("2"));
    map.insert(QStringLiteral("a"), QStringLiteral("1"));
    ArchiveWriteStringMap(map, writer, "map");
    ArchiveWriteStringMap({}, writer, "none");
    {
        TArchiveWriteSection older(writer, "old");
        writer.writeInt(1, "cnt");
        writer.writeCString("key", TArchiveKey("k", 0));
        writer.writeCString("value", TArchiveKey("s", 0));
    }
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);
    {
        TArchiveReadSection section(reader, "map");
        EXPECT_EQ(reader.readInt(0, "cnt"), 2);
        EXPECT_EQ(reader.readString({}, TArchiveKey("K", 0)), QStringLiteral("a")); // the map's order
        EXPECT_EQ(reader.readString({}, TArchiveKey("S", 1)), QStringLiteral("2"));
    }
    EXPECT_EQ(ArchiveReadStringMap(reader, "map"), map);
    {
        TArchiveReadSection section(reader, "none");
        EXPECT_FALSE(section.exists());
    }
    EXPECT_TRUE(ArchiveReadStringMap(reader, "none").isEmpty());
    const QMap<QString, QString> older = ArchiveReadStringMap(reader, "old");
    EXPECT_EQ(older.value(QStringLiteral("key")), QStringLiteral("value"));
}

TEST_P(ArchiveQtValues, BlobsVariantsAndDateTimesRoundTrip)
{
    TArchiveSerializer writer(GetParam(), "A");
    const QByteArray blob("\x00\x01\xFF zero", 8);
    const QVariant variant(QStringList{QStringLiteral("x"), QStringLiteral("y")});
    const bool markup = isXml();
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 15, 16), Qt::UTC);
    ArchiveWriteBlob(blob, writer, "blob");
    ArchiveWriteBlob(QByteArray(), writer, "emptyBlob");
    ArchiveWriteVariant(variant, writer, "var");
    ArchiveWriteVariant(QVariant(42), writer, "int");
    ArchiveWriteDateTime(when, writer, "when");
    writer.writeBytes(QByteArray("\x7F\x7F\x7F\x7F\x7F\x7F", 6), "junk");
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);

    QByteArray readBlob = "stale";
    EXPECT_TRUE(ArchiveReadBlob(readBlob, reader, "blob"));
    EXPECT_EQ(readBlob, blob);
    readBlob = "stale";
    EXPECT_FALSE(ArchiveReadBlob(readBlob, reader, "emptyBlob"));
    EXPECT_TRUE(readBlob.isEmpty());
    readBlob = "stale";
    EXPECT_FALSE(ArchiveReadBlob(readBlob, reader, "absent"));
    EXPECT_TRUE(readBlob.isEmpty());

    QVariant readVariant;
    EXPECT_TRUE(ArchiveReadVariant(readVariant, reader, "var"));
    EXPECT_EQ(readVariant, variant);
    EXPECT_TRUE(ArchiveReadVariant(readVariant, reader, "int"));
    EXPECT_EQ(readVariant, QVariant(42));
    readVariant = QVariant(1);
    // Markup archives report an absent variant as read, binary ones do not.
    EXPECT_EQ(ArchiveReadVariant(readVariant, reader, "absent"), markup);
    EXPECT_FALSE(readVariant.isValid());

    QDateTime readWhen;
    EXPECT_TRUE(ArchiveReadDateTime(readWhen, reader, "when"));
    EXPECT_EQ(readWhen, when);
    const QDateTime kept = QDateTime::fromMSecsSinceEpoch(5);
    readWhen = kept;
    EXPECT_FALSE(ArchiveReadDateTime(readWhen, reader, "absent"));
    EXPECT_FALSE(ArchiveReadDateTime(readWhen, reader, "junk")); // does not decode
    EXPECT_EQ(readWhen, kept);
}

TEST_P(ArchiveQtValues, AVariantThatDoesNotDecodeIsNotRead)
{
    TArchiveSerializer writer(GetParam(), "A");
    // A string whose 16 bytes of text are missing.
    const QByteArray junk("\x00\x00\x00\x0A\x00\x00\x00\x00\x10", 9);
    if (isXml()) {
        TArchiveWriteSection section(writer, "var");
        writer.writeCString("AAAACgAAAAAQ", "s");
    } else {
        writer.writeBytes(junk, "var");
    }
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);
    QVariant value(7);
    EXPECT_FALSE(ArchiveReadVariant(value, reader, "var"));
    EXPECT_FALSE(value.isValid());
}

TEST_P(ArchiveQtValues, WindowStatesNeedTheirBytes)
{
    TWindowStateBlob state;
    EXPECT_EQ(state.version, 12);
    EXPECT_EQ(state.ownVersion, 0);
    state.ownVersion = 3;
    state.stateBytes = QByteArray("\x01\x02\x00\x03", 4);
    state.id = QUuid::createUuid();
    TArchiveSerializer writer(GetParam(), "A");
    state.writeState(writer, "win");
    {
        TArchiveWriteSection noBytes(writer, "nobytes");
        writer.writeInt(11, "Ver");
        writer.writeInt(2, "myv");
    }
    TArchiveDeserializer reader(GetParam(), writer.data(), false, true);
    TWindowStateBlob read;
    EXPECT_TRUE(read.readState(reader, "win"));
    EXPECT_EQ(read, state);
    TWindowStateBlob partial;
    EXPECT_FALSE(partial.readState(reader, "nobytes"));
    EXPECT_FALSE(partial.readState(reader, "absent"));
    EXPECT_TRUE(partial.stateBytes.isEmpty());
    EXPECT_FALSE(partial == state);
}

} // namespace
