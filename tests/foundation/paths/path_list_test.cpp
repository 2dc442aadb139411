#include "foundation/paths/path_list.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Texts(const QList<TPath>& paths)
{
    QStringList texts;
    for (const TPath& path : paths)
        texts.append(path.text());
    return texts;
}

TEST(PathListTest, ParsePathList)
{
    struct TCase
    {
        const char* text;
        QStringList expected;
    };
    const TCase cases[] = {
        {"", {""}},
        {"/music/a.wav", {"\\music\\a.wav"}},
        {"a|b\tc", {"a", "b", "c"}},
        {"a||", {"a"}},
        {" a | b ", {"a", "b"}},
        {" a ", {" a "}}, // a single path is taken as it is
        {"|", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Texts(ParsePathList(c.text)), c.expected) << c.text;
}

TEST(PathListTest, JoinPathListSkipsAnEmptyFirstPath)
{
    EXPECT_EQ(JoinPathList({TPath("/a/x.wav"), TPath("b")}), "\\a\\x.wav|b");
    EXPECT_EQ(JoinPathList({TPath(), TPath("b"), TPath("c")}), "b|c");
    EXPECT_EQ(JoinPathList({}), "");
    // A stored list reads back as it was written.
    const QList<TPath> paths{TPath("/m/L.wav"), TPath("/m/R.wav")};
    EXPECT_EQ(ParsePathList(JoinPathList(paths)), paths);
}

TEST(PathListTest, PathDisplayText)
{
    TPathDisplayOptions tabular;
    tabular.tabular = true;
    TPathDisplayOptions marked;
    marked.marked = true;
    marked.prefix = u"in ";
    TPathDisplayOptions noSuffix;
    noSuffix.withSuffix = false;
    TPathDisplayOptions shortFolder;
    shortFolder.maxFolderLength = 6;
    TPathDisplayOptions unlimited;
    unlimited.maxFolderLength = 0;
    const QString longFolder = "/" + QString(70, u'f');

    struct TCase
    {
        QString text;
        TPathDisplayOptions options;
        QString expected;
    };
    const TCase cases[] = {
        {"/Music/song.wav", {}, "song.wav (/Music)"},
        {"C:\\Music\\song.wav", {}, "song.wav (C:\\Music)"},
        {"\\\\srv\\share\\song.wav", {}, "song.wav (\\\\srv\\share)"},
        {"/Music/Sub\\song.wav", {}, "song.wav (/Music/Sub)"},
        {"/Music/song.wav", tabular, "song.wav\t/Music"},
        {"/Music/song.wav", marked, "song.wav in * (/Music)"},
        {"/Music/song.wav", noSuffix, "song (/Music)"},
        {"/Music/Sub/song.wav", shortFolder, "song.wav (/Mu...Sub)"},
        {longFolder + "/a.wav", unlimited, "a.wav (" + longFolder + ")"},
        {"song.wav", {}, "song.wav"}, // no folder
        {"/Music/", {}, "/Music/"}, // no name
        {"/m/L.wav|R.wav", {}, "L.wav | R.wav (/m)"},
        {"/m/L.wav | /m/R.wav |", {}, "L.wav | R.wav (/m)"},
        {"/m/L.wav|", {}, "/m/L.wav|"}, // one part: unchanged
        {"L.wav|R.wav", {}, "L.wav | R.wav"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PathDisplayText(c.text, c.options), c.expected) << c.text.toStdString();
}

TEST(PathDisplayTextTest, FolderOutParameterTakesTheFolder)
{
    TPath folder;
    EXPECT_EQ(PathDisplayText("C:\\Music\\song.wav", &folder, true), "song.wav");
    EXPECT_EQ(folder.text(), "C:\\Music");
    EXPECT_EQ(PathDisplayText("/m/L.wav|R.wav", &folder, false), "L | R");
    EXPECT_EQ(folder.text(), "\\m");
    EXPECT_EQ(PathDisplayText("/Music/song.wav"), "song.wav (/Music)");
}

TEST(PathListTest, ToPathListKeepsExistingFilesWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("there.wav");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList strings{file, dir.filePath("missing.wav"), dir.path(), ""};
    EXPECT_EQ(ToPathList(strings, false).size(), 4);
    const QList<TPath> existing = ToPathList(strings, true);
    ASSERT_EQ(existing.size(), 1); // folders are not files
    EXPECT_EQ(existing.first(), TPath(file));
}

TEST(PathListTest, UrlsRoundTrip)
{
    const QStringList files{"/music/a b.wav", "/music/ü.flac"};
    const QList<QUrl> urls = LocalFilesToUrls(files);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].scheme(), "file");
    EXPECT_EQ(urls[0].toLocalFile(), "/music/a b.wav");
    EXPECT_EQ(Texts(UrlsToLocalFiles(urls)), QStringList({"\\music\\a b.wav", "\\music\\ü.flac"}));
}

TEST(PathListTest, NormalizeAndJoinFolderAndNames)
{
    EXPECT_EQ(NormalizePathList({"/a/b", "c\\d"}), QStringList({"\\a\\b", "c\\d"}));
    EXPECT_EQ(JoinFolderAndNames("/music", {"a.wav", "b.wav"}), QStringList({"/music/a.wav", "/music/b.wav"}));
    EXPECT_TRUE(JoinFolderAndNames("/music", {}).isEmpty());
}

} // namespace
