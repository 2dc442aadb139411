#include "source/audio_files/peaks/image_file_location.h"

#include "foundation/folders/file_times.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "tests/support/test_files.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImageFileLocationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
    void TearDown() override { SetImageFileLocationSettings(TImageFileLocationSettings()); }

    QString path(const QString& relative) const { return QDir::cleanPath(m_root.path() + u'/' + relative); }
    void makeFolder(const QString& relative) const { QDir().mkpath(path(relative)); }

    QTemporaryDir m_root;
};

TEST_F(ImageFileLocationTest, TheNameKeepsTheAudioSuffix)
{
    EXPECT_EQ(GetImageFileName(QStringLiteral("/music/Take 1.wav"), 0), QStringLiteral("Take 1.wav.gpk"));
    EXPECT_EQ(GetImageFileName(QStringLiteral("/music/Take 1.wav"), 3), QStringLiteral("Take 1.wav.mrb"));
    EXPECT_EQ(GetImageFileName(QStringLiteral("\\music\\x"), 1), QStringLiteral("x.mpk"));
}

TEST_F(ImageFileLocationTest, CandidatePlacesInTheirOrder)
{
    makeFolder(QStringLiteral("show/system.mon"));
    makeFolder(QStringLiteral("show/takes/day1"));
    makeFolder(QStringLiteral("album/system.zpj"));
    makeFolder(QStringLiteral("album/live/system.mon"));
    makeFolder(QStringLiteral("both/system.zpj"));
    makeFolder(QStringLiteral("both/system.mon"));
    makeFolder(QStringLiteral("plain"));
    const QString temp = GetReliableGenericTempFolder().toSystemPath();

    const struct
    {
        const char* audio;
        TImageFileLocationSettings settings;
        QStringList expected; // relative to the root, or absolute after "temp:"
    } cases[] = {
        {"plain/a.wav", {}, {"plain/a.wav.gpk", "temp:"}},
        {"show/takes/day1/a.wav", {}, {"show/system.mon/cache/takes/day1/a.wav.gpk", "show/takes/day1/a.wav.gpk", "temp:"}},
        {"show/a.wav", {}, {"show/system.mon/cache/a.wav.gpk", "show/a.wav.gpk", "temp:"}},
        // The deeper folder wins, the montage at equal depth.
        {"album/live/a.wav", {}, {"album/live/system.mon/cache/a.wav.gpk", "album/live/a.wav.gpk", "temp:"}},
        {"both/a.wav", {}, {"both/system.mon/cache/a.wav.gpk", "both/a.wav.gpk", "temp:"}},
        {"show/a.wav", {false, false, true, {}}, {"show/a.wav.gpk", "temp:"}},
        // An independent folder turns the side-by-side place off.
        {"plain/a.wav", {false, true, true, QStringLiteral("/peaks")}, {"indep:", "temp:"}},
        {"plain/a.wav", {false, false, false, {}}, {"temp:"}},
    };
    for (const auto& c : cases) {
        SetImageFileLocationSettings(c.settings);
        const QString audio = path(QString::fromLatin1(c.audio));
        const QString audioFolder = QFileInfo(audio).absolutePath();
        QStringList expected;
        for (const QString& entry : c.expected) {
            if (entry == u"temp:")
                expected.append(QDir::cleanPath(temp + QStringLiteral("/Korvane/") + TPath(TPath::rootEncoded(TPath(audioFolder).text())).toSystemPath() + QStringLiteral("/a.wav.gpk")));
            else if (entry == u"indep:")
                expected.append(QDir::cleanPath(QStringLiteral("/peaks/") + TPath(TPath::rootEncoded(TPath(audioFolder).text())).toSystemPath() + QStringLiteral("/a.wav.gpk")));
            else
                expected.append(path(entry));
        }
        EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathCreate), expected) << c.audio;
        EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathCreate), expected.first()) << c.audio;
    }
}

TEST_F(ImageFileLocationTest, DerivedPlacesKeepDifferentFoldersApart)
{
    SetImageFileLocationSettings({false, true, false, path(QStringLiteral("peaks"))});
    const QString a = GetImageFilePath(path(QStringLiteral("x/a.wav")), 0, kImagePathCreate);
    const QString b = GetImageFilePath(path(QStringLiteral("y/a.wav")), 0, kImagePathCreate);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(path(QStringLiteral("peaks")) + u'/')) << a.toStdString();
}

TEST_F(ImageFileLocationTest, FindingTakesTheNewestExistingFile)
{
    makeFolder(QStringLiteral("show/system.mon"));
    const QString audio = path(QStringLiteral("show/a.wav"));
    const QString beside = path(QStringLiteral("show/a.wav.gpk"));
    const QString cached = path(QStringLiteral("show/system.mon/cache/a.wav.gpk"));
    EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathExisting), QString());

    ASSERT_TRUE(Put(beside, "x"));
    EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathExisting), beside);
    ASSERT_TRUE(Put(cached, "y"));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime older = now.addSecs(-60);
    ASSERT_TRUE(SetFileTimes(TPath(beside), nullptr, nullptr, &older));
    ASSERT_TRUE(SetFileTimes(TPath(cached), nullptr, nullptr, &now));
    EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathExisting), QStringList({cached, beside}));
    ASSERT_TRUE(SetFileTimes(TPath(beside), nullptr, nullptr, &now));
    ASSERT_TRUE(SetFileTimes(TPath(cached), nullptr, nullptr, &older));
    EXPECT_EQ(GetImageFilePath(audio, 0, kImagePathExisting), beside);
    // Mode 1 keeps the places without a file, after those with one.
    EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathNewest).mid(0, 2), QStringList({beside, cached}));
    EXPECT_EQ(GetImageFileCandidates(audio, 0, kImagePathNewest).size(), 3);
}

} // namespace
