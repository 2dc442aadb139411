#include "source/audio_objects/audio_region.h"

#include "foundation/paths/path.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

struct TRegionMarkerSpec
{
    int64_t position;
    int32_t type;
    const char* name;
};

TRetainPtr<TMarkerSequence> RegionTestMarkers(std::initializer_list<TRegionMarkerSpec> specs)
{
    TRetainPtr<TMarkerSequence> markers(new TMarkerSequence());
    for (const TRegionMarkerSpec& spec : specs)
        markers->insertMarker(new TMarker(QString::fromLatin1(spec.name), {}, spec.position, spec.type, 0, 0));
    return markers;
}

constexpr uint32_t kAllRegionKinds = (1u << 2) | (1u << 6) | (1u << 8) | (1u << 11) | (1u << 13) | (1u << 15);

struct TRegionExpect
{
    const char* name;
    int32_t kind;
    int64_t first;
    int64_t last;
};

void ExpectRegions(const QList<TAudioRegion>& regions, std::initializer_list<TRegionExpect> expected)
{
    ASSERT_EQ(regions.size(), qsizetype(expected.size()));
    qsizetype i = 0;
    for (const TRegionExpect& e : expected) {
        SCOPED_TRACE(i);
        EXPECT_EQ(regions[i].name, QString::fromLatin1(e.name));
        EXPECT_EQ(regions[i].kind, e.kind);
        EXPECT_EQ(regions[i].range.first, e.first);
        EXPECT_EQ(regions[i].range.last, e.last);
        ++i;
    }
}

class AudioRegionTitles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Title numbers from the marker names' "#n" suffix.
        SetMarkerTitleInfoLookup([](const TAudioObject*, const TMarker& marker) -> std::optional<TMarkerTitleInfo> {
            const qsizetype hash = marker.name().indexOf(QLatin1Char('#'));
            if (hash < 0)
                return std::nullopt;
            TMarkerTitleInfo info;
            info.titleNumber = marker.name().mid(hash + 1).toInt();
            info.values.insert(QStringLiteral("performer"), QStringLiteral("P") + QString::number(info.titleNumber));
            return info;
        });
    }
    void TearDown() override { SetMarkerTitleInfoLookup({}); }
};

} // namespace

TEST(AudioRegionCollect, PairsCloseIntoRegionsOfTheirKind)
{
    const auto markers = RegionTestMarkers({{10, kMarkerLoopStart, "loop"},
                                            {20, kMarkerRegionStart, "reg"},
                                            {30, kMarkerLoopEnd, "loopEnd"},
                                            {40, kMarkerRegionEnd, ""},
                                            {50, kMarkerGeneric, "g"},
                                            {60, kMarkerErrorStart, ""},
                                            {70, kMarkerErrorEnd, "errEnd"},
                                            {80, kMarkerCorrectionStart, "c"},
                                            {90, kMarkerCorrectionEnd, ""},
                                            {100, kMarkerExclusionStart, "x"},
                                            {110, kMarkerExclusionEnd, ""}});
    const QList<TAudioRegion> regions = CollectMarkerRanges(*markers, kAllRegionKinds, 3, nullptr, 0);
    ExpectRegions(regions, {{"loop", 6, 10, 29},
                            {"reg", 11, 20, 39},
                            {"errEnd", 13, 60, 69}, // an empty start name takes the end's
                            {"c", 15, 80, 89},
                            {"x", 8, 100, 109}});
    EXPECT_EQ(regions[0].range.channelMask, 3u);
    EXPECT_FALSE(regions[0].titleData);
}

TEST(AudioRegionCollect, KindMaskSelectsFamilies)
{
    const auto markers = RegionTestMarkers({{10, kMarkerLoopStart, "loop"},
                                            {20, kMarkerLoopEnd, ""},
                                            {30, kMarkerRegionStart, "reg"},
                                            {40, kMarkerRegionEnd, ""}});
    ExpectRegions(CollectMarkerRanges(*markers, 1u << 11, 1, nullptr, 0), {{"reg", 11, 30, 39}});
    EXPECT_TRUE(CollectMarkerRanges(*markers, 0, 1, nullptr, 0).isEmpty());
}

TEST(AudioRegionCollect, UnmatchedAndEmptyRangesGiveNothing)
{
    const auto markers = RegionTestMarkers({{5, kMarkerLoopEnd, "stray end"},
                                            {10, kMarkerRegionStart, "a"},
                                            {10, kMarkerRegionEnd, "same place"},
                                            {20, kMarkerLoopStart, "no end"}});
    EXPECT_TRUE(CollectMarkerRanges(*markers, kAllRegionKinds, 1, nullptr, 0).isEmpty());
}

TEST(AudioRegionCollect, SecondTitleStartIsIgnoredWhileOneIsOpen)
{
    const auto markers = RegionTestMarkers({{0, kMarkerTitleStart, "one"},
                                            {100, kMarkerTitleStart, "ignored"},
                                            {200, kMarkerTitleSplice, "two"},
                                            {300, kMarkerTitleEnd, "end"},
                                            {400, kMarkerTitleStart, "t3"},
                                            {400, kMarkerTitleEnd, "zero length"}});
    ExpectRegions(CollectMarkerRanges(*markers, kAllRegionKinds, 1, nullptr, 0),
                  {{"one", 2, 0, 199}, {"two", 2, 200, 299}});
}

TEST_F(AudioRegionTitles, TitleNumberFilterReturnsThatTitleAlone)
{
    const auto markers = RegionTestMarkers({{0, kMarkerTitleStart, "a#1"},
                                            {100, kMarkerTitleStart, "b#2"}, // open title #1 dropped
                                            {200, kMarkerTitleEnd, ""},
                                            {300, kMarkerTitleStart, "c#3"},
                                            {400, kMarkerTitleEnd, ""}});
    const QList<TAudioRegion> regions = CollectMarkerRanges(*markers, 1u << 2, 1, nullptr, 2);
    ExpectRegions(regions, {{"b#2", 2, 100, 199}});
    ASSERT_TRUE(regions[0].titleData);
    EXPECT_EQ(regions[0].titleData->values.value(QStringLiteral("performer")), QStringLiteral("P2"));
    EXPECT_EQ(regions[0].titleData->values.value(QStringLiteral("name")), QStringLiteral("b#2"));
    EXPECT_EQ(regions[0].titleData->index, 0);
    EXPECT_EQ(regions[0].titleData->count, 1);
}

TEST_F(AudioRegionTitles, CollectedTitlesAreNumberedAndCopiedDeeply)
{
    const auto markers = RegionTestMarkers({{0, kMarkerTitleStart, "a#1"},
                                            {100, kMarkerTitleSplice, "b#2"},
                                            {200, kMarkerTitleEnd, ""},
                                            {210, kMarkerTitleStart, "plain"},
                                            {300, kMarkerTitleEnd, ""}});
    const QList<TAudioRegion> regions = CollectMarkerRanges(*markers, 1u << 2, 1, nullptr, 0);
    ASSERT_EQ(regions.size(), 3);
    EXPECT_EQ(regions[0].titleData->index, 0);
    EXPECT_EQ(regions[1].titleData->index, 1);
    EXPECT_EQ(regions[1].titleData->count, 2);
    EXPECT_FALSE(regions[2].titleData);

    TAudioRegion copy = regions[0];
    ASSERT_TRUE(copy.titleData);
    EXPECT_NE(copy.titleData.get(), regions[0].titleData.get());
    copy = regions[2];
    EXPECT_FALSE(copy.titleData);
}

TEST(AudioRegionArchive, RoundTripsNameRangeAndChannels)
{
    TAudioRegion region(QStringLiteral("Chörus <1> & \"two\""), TAudioRange({5, 5}, 0x8000000000000003ull), true, 6);
    const QByteArray bytes = WriteAudioRegionArchive(region, QStringLiteral("/music/ä b.wav"));
    EXPECT_TRUE(bytes.contains("<SelSize>1</SelSize>")) << bytes.constData();

    TAudioRegion back;
    QString path;
    ASSERT_TRUE(ReadAudioRegionArchive(bytes, back, path));
    EXPECT_EQ(path, QStringLiteral("/music/ä b.wav"));
    EXPECT_EQ(back.name, region.name);
    EXPECT_EQ(back.range, region.range);
    EXPECT_TRUE(back.fullRange);
    EXPECT_EQ(back.kind, 0); // not part of the archive
}

TEST(AudioRegionArchive, DamagedBytesAreRefused)
{
    const QByteArray good = WriteAudioRegionArchive(TAudioRegion(QStringLiteral("n"), TAudioRange({1, 9}, 1), false, 0),
                                                    QStringLiteral("/a.wav"));
    const QByteArray cases[] = {QByteArray(), QByteArray("not xml at all"), good.left(good.size() / 2),
                                QByteArray("<?xml version=\"1.0\"?><Other><Name>x</Name></Other>"),
                                QByteArray(4096, '\xff')};
    for (const QByteArray& bytes : cases) {
        TAudioRegion region;
        QString path;
        EXPECT_FALSE(ReadAudioRegionArchive(bytes, region, path)) << bytes.left(40).constData();
    }
}

TEST(AudioRegionMime, ArchiveFormatComesFirst)
{
    QMimeData mime;
    EXPECT_FALSE(HasAudioRegion(&mime));
    PutAudioRegion(&mime, QStringLiteral("/x.wav"), TAudioRegion(QStringLiteral("r"), TAudioRange({10, 19}, 1), false, 0));
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/other.wav"))});
    EXPECT_TRUE(HasAudioRegion(&mime));
    TAudioRegion region;
    QString path;
    bool found = true;
    ASSERT_TRUE(GetAudioRegion(&mime, region, path, &found));
    EXPECT_EQ(path, QStringLiteral("/x.wav"));
    EXPECT_EQ(region.range.last, 19);
    EXPECT_FALSE(found);
}

TEST(AudioRegionMime, OneAcceptedUrlGivesTheFileOnly)
{
    TAudioRegionClipboardReaders readers;
    readers.acceptsFile = [](const QString& file) { return file.endsWith(QLatin1String(".wav")); };
    SetAudioRegionClipboardReaders(readers);
    struct
    {
        QStringList files;
        bool expected;
    } cases[] = {{{QStringLiteral("/a/one.wav")}, true},
                 {{QStringLiteral("/a/one.wav"), QStringLiteral("/a/two.wav")}, false},
                 {{QStringLiteral("/a/notes.txt")}, false}};
    for (const auto& c : cases) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : c.files)
            urls.append(QUrl::fromLocalFile(file));
        mime.setUrls(urls);
        TAudioRegion region(QStringLiteral("kept"), TAudioRange({1, 2}, 1), false, 0);
        QString path;
        bool found = false;
        EXPECT_EQ(GetAudioRegion(&mime, region, path, &found), c.expected) << c.files.join(' ').toStdString();
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(region.name, QStringLiteral("kept"));
        if (c.expected) {
            EXPECT_EQ(path, TPath(QStringLiteral("/a/one.wav")).text()); // kept with backslashes
        }
    }
    SetAudioRegionClipboardReaders({});
}

TEST(AudioRegionMime, RegionTextNeedsPlainTextAndAPath)
{
    TAudioRegionClipboardReaders readers;
    readers.isRegionText = [](const QString& text) { return text.startsWith(QLatin1String("region:")); };
    readers.readText = [](const QString& text, TAudioRegion& region, QString& path) {
        path = text.mid(7);
        region.name = QStringLiteral("from text");
    };
    SetAudioRegionClipboardReaders(readers);

    QMimeData plain;
    plain.setText(QStringLiteral("region:/b.wav"));
    EXPECT_TRUE(HasAudioRegion(&plain));
    TAudioRegion region;
    QString path;
    bool found = false;
    EXPECT_TRUE(GetAudioRegion(&plain, region, path, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(path, QStringLiteral("/b.wav"));

    QMimeData noPath;
    noPath.setText(QStringLiteral("region:"));
    path.clear();
    EXPECT_FALSE(GetAudioRegion(&noPath, region, path, &found));
    EXPECT_FALSE(found);

    QMimeData withHtml;
    withHtml.setText(QStringLiteral("region:/b.wav"));
    withHtml.setHtml(QStringLiteral("<b>x</b>"));
    EXPECT_FALSE(HasAudioRegion(&withHtml));
    SetAudioRegionClipboardReaders({});
}
