#include "source/markers/marker_file.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MarkerFile : public ::testing::Test
{
protected:
    QString audioPath() const { return m_folder.filePath(QStringLiteral("take.wav")); }
    QString markerPath() const { return m_folder.filePath(QStringLiteral("take.mrk")); }

    void writeText(const QByteArray& text) const
    {
        QFile file(markerPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static TRetainPtr<TMarker> add(TMarkerSequence& sequence, const QString& name, int64_t position, int32_t type)
    {
        return sequence.insertMarker(TRetainPtr<TMarker>(new TMarker(name, {}, position, type, 0, 0)));
    }

    QTemporaryDir m_folder;
};

TEST_F(MarkerFile, RoundTripKeepsEveryStoredField)
{
    TMarkerSequence markers;
    TRetainPtr<TMarker> start = add(markers, QStringLiteral("Région"), 100, kMarkerRegionStart);
    TRetainPtr<TMarker> end = add(markers, QStringLiteral("end"), 900, kMarkerRegionEnd);
    start->setRightLinkId(end->id());
    end->setLeftLinkId(start->id());
    start->setComment(QStringLiteral("line one\r\nline two\nthree"));
    start->setFlags(0x40);
    start->setExtra(-7);
    start->setChannelMask(0x8000000000000001ull);
    add(markers, QString(), int64_t(1) << 40, kMarkerGeneric);

    ASSERT_TRUE(WriteMarkerFile(markers, audioPath()));
    ASSERT_TRUE(QFile::exists(markerPath()));

    TMarkerSequence read;
    ASSERT_TRUE(ReadMarkerFile(audioPath(), read));
    ASSERT_EQ(read.count(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const TMarker& a = markers.at(i);
        const TMarker& b = read.at(i);
        EXPECT_EQ(b.name(), a.name()) << i;
        EXPECT_EQ(b.comment(), a.comment()) << i;
        EXPECT_EQ(b.position(), a.position()) << i;
        EXPECT_EQ(b.type(), a.type()) << i;
        EXPECT_EQ(b.flags(), a.flags()) << i;
        EXPECT_EQ(b.extra(), a.extra()) << i;
        EXPECT_EQ(b.channelMask(), a.channelMask()) << i;
        EXPECT_EQ(b.id(), a.id()) << i;
        EXPECT_EQ(b.leftLinkId(), a.leftLinkId()) << i;
        EXPECT_EQ(b.rightLinkId(), a.rightLinkId()) << i;
    }
}

TEST_F(MarkerFile, EmptyNameAndStarBothReadBackEmpty)
{
    TMarkerSequence markers;
    add(markers, QString(), 10, kMarkerGeneric);
    add(markers, QStringLiteral("*"), 20, kMarkerGeneric);
    ASSERT_TRUE(WriteMarkerFile(markers, audioPath()));
    TMarkerSequence read;
    ASSERT_TRUE(ReadMarkerFile(audioPath(), read));
    ASSERT_EQ(read.count(), 2);
    EXPECT_TRUE(read.at(0).name().isEmpty());
    EXPECT_TRUE(read.at(1).name().isEmpty());
}

TEST_F(MarkerFile, OnlyTemporaryMarkersDeleteTheFile)
{
    TMarkerSequence markers;
    add(markers, QStringLiteral("a"), 10, kMarkerGeneric);
    ASSERT_TRUE(WriteMarkerFile(markers, audioPath()));
    ASSERT_TRUE(QFile::exists(markerPath()));

    TMarkerSequence temporary;
    add(temporary, QStringLiteral("t"), 10, kMarkerTemporary);
    EXPECT_TRUE(WriteMarkerFile(temporary, audioPath()));
    EXPECT_FALSE(QFile::exists(markerPath()));
    EXPECT_TRUE(DeleteMarkerFile(audioPath())); // missing: no error
}

TEST_F(MarkerFile, ErrorMarkersAreStoredOnlyWhenAsked)
{
    TMarkerSequence markers;
    add(markers, QStringLiteral("e"), 10, kMarkerErrorStart);
    add(markers, QStringLiteral("g"), 20, kMarkerGeneric);
    for (const bool save : {false, true}) {
        SetSaveErrorMarkers(save);
        ASSERT_TRUE(WriteMarkerFile(markers, audioPath()));
        TMarkerSequence read;
        ASSERT_TRUE(ReadMarkerFile(audioPath(), read));
        EXPECT_EQ(read.count(), save ? 2 : 1) << save;
    }
    SetSaveErrorMarkers(false);
}

TEST_F(MarkerFile, NoFileOrAnotherRootReadsNothingAndKeepsTheSequence)
{
    TMarkerSequence read;
    add(read, QStringLiteral("kept"), 5, kMarkerGeneric);
    EXPECT_FALSE(ReadMarkerFile(audioPath(), read));
    writeText("PlugIns\r\n{\r\n\tMarker\r\n\t{\r\n\t\tName8=x\r\n\t}\r\n}\r\n");
    EXPECT_FALSE(ReadMarkerFile(audioPath(), read));
    EXPECT_FALSE(ReadMarkerFile(QString(), read));
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.at(0).name(), QStringLiteral("kept"));
}

// Damaged files: what can be read is kept, nothing crashes, values that
// cannot be markers become harmless ones.
TEST_F(MarkerFile, DamagedFilesGiveTheReadableMarkers)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        QList<int64_t> positions;
        QList<int32_t> types;
    };
    const Case cases[] = {
        {"older name key", "Markers\r\n{\r\nMarker\r\n{\r\nName=old\r\nPos=7\r\n}\r\n}\r\n", {7}, {0}},
        {"stops at a section without name",
         "Markers\r\n{\r\nMarker\r\n{\r\nName8=a\r\nPos=1\r\n}\r\nMarker1\r\n{\r\nPos=2\r\n}\r\n"
         "Marker2\r\n{\r\nName8=c\r\nPos=3\r\n}\r\n}\r\n",
         {1},
         {0}},
        {"type out of range and negative position",
         "Markers\r\n{\r\nMarker\r\n{\r\nName8=a\r\nPos=-40\r\nType=99\r\n}\r\n"
         "Marker1\r\n{\r\nName8=b\r\nPos=garbage\r\nType=-3\r\n}\r\n}\r\n",
         {0, 0},
         {0, 0}},
        {"cut off in the middle", "Markers\r\n{\r\nMarker\r\n{\r\nName8=a\r\nPos=12\r\n}\r\nMarker1\r\n{\r\nName8=b", {0, 12},
         {0, 0}},
        {"other sections are skipped",
         "Markers\r\n{\r\nStuff\r\n{\r\nName8=x\r\n}\r\nMarker3\r\n{\r\nName8=a\r\nPos=9\r\nType=6\r\n}\r\n}\r\n",
         {9},
         {6}},
        {"binary", QByteArray("Markers\r\n{\r\n\x01\x02\xff\xfe=\x80\r\n", 17), {}, {}},
    };
    for (const Case& c : cases) {
        writeText(c.text);
        TMarkerSequence read;
        add(read, QStringLiteral("replaced"), 5, kMarkerGeneric);
        ASSERT_TRUE(ReadMarkerFile(audioPath(), read)) << c.what;
        QList<int64_t> positions;
        QList<int32_t> types;
        for (const TRetainPtr<TMarker>& m : read.markers()) {
            positions.append(m->position());
            types.append(m->type());
        }
        EXPECT_EQ(positions, c.positions) << c.what;
        EXPECT_EQ(types, c.types) << c.what;
    }
}

TEST_F(MarkerFile, RepeatedIdsGetFreshOnes)
{
    writeText("Markers\r\n{\r\nMarker\r\n{\r\nName8=a\r\nPos=1\r\nId=77\r\n}\r\n"
              "Marker1\r\n{\r\nName8=b\r\nPos=2\r\nId=77\r\n}\r\n}\r\n");
    TMarkerSequence read;
    ASSERT_TRUE(ReadMarkerFile(audioPath(), read));
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.at(0).id(), 77);
    EXPECT_NE(read.at(1).id(), 77);
    EXPECT_NE(read.at(1).id(), 0);
}

} // namespace
