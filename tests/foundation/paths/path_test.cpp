#include "foundation/paths/path.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/text/any_string_view.h"
#include "foundation/paths/path_rules.h"
#include "foundation/folders/standard_location.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "tests/foundation/text/text_expect.h"
#include "tests/support/utf8_text.h"

#include <gtest/gtest.h>

#include <functional>



namespace {

// The current folder as the path operations write it.
QString CurrentFolderText()
{
    return TPath(QDir::currentPath()).text();
}

TEST(PathConstruction, EveryConstructorTurnsSlashesIntoBackslashes)
{
    const QString text = Q("D:/music/a.wav");
    const QString folder = Q("D:/music");
    const QChar* chars = text.constData();
    const struct
    {
        const char* name;
        std::function<TPath()> make;
    } cases[] = {
        {"const QString&", [&] { return TPath(text); }},
        {"QString&&", [&] { return TPath(QString(text)); }},
        {"const QChar*", [&] { return TPath(chars); }},
        {"QStringView", [&] { return TPath(QStringView(text)); }},
        {"copy", [&] { const TPath source(text); return TPath(source); }},
        {"move", [&] { TPath source(text); return TPath(std::move(source)); }},
        {"folder + Latin-1", [&] { return TPath(folder, "a.wav"); }},
        {"folder + UTF-16", [&] { return TPath(folder, u"a.wav"); }},
        {"folder + view", [&] { return TPath(folder, QStringView(u"a.wav")); }},
        {"folder + QString", [&] { return TPath(folder, Q("a.wav")); }},
        {"folder + two names", [&] { return TPath(Q("D:/"), Q("music"), Q("/a.wav")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPath path = c.make();
        EXPECT_SAME(path.text(), Q("D:\\music\\a.wav"));
        EXPECT_FALSE(path.text().contains(u'/'));
    }
}

TEST(PathConstruction, EmptyTextsAndNullNames)
{
    EXPECT_TRUE(TPath(QString()).isEmpty());
    EXPECT_TRUE(TPath(static_cast<const QChar*>(nullptr)).isEmpty());
    EXPECT_TRUE(TPath(QString()).append(QString()).isEmpty());
    EXPECT_SAME(TPath(Q("C:\\a"), static_cast<const char16_t*>(nullptr)).text(), Q("C:\\a"));
    EXPECT_SAME(TPath(Q("C:\\a"), static_cast<const char*>(nullptr)).text(), Q("C:\\a"));
}

TEST(PathConstruction, ComparesAndHashesLikeItsText)
{
    const TPath a(Q("C:/x"));
    EXPECT_SAME(a, TPath(Q("C:\\x")));
    EXPECT_TRUE(a == Q("C:\\x"));
    EXPECT_FALSE(a == TPath(Q("c:\\x"))); // same-file decisions are case-sensitive here
    EXPECT_SAME(qHash(a), qHash(Q("C:\\x")));
    const QString& text = a;
    EXPECT_SAME(text, Q("C:\\x"));
}

TEST(PathJoin, AppendFollowsTheSeparatorRules)
{
    const struct
    {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\a", "b", "C:\\a\\b"},
        {"C:\\a\\", "\\b", "C:\\a\\b"},
        {"C:\\a", "/b", "C:\\a\\b"},
        {"", "\\b", "b"},
        {"C:\\a", "\\\\b", "C:\\a\\\\b"}, // only the first separator of the name goes
        {"C:\\a", "", "C:\\a"},
        {"", "", ""},
        {"C:/a", "b/c", "C:\\a\\b\\c"},
        {"\\home", "u", "\\home\\u"},
        {"\\", "home", "\\home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_SAME(TPath(Q(c.folder)).append(Q(c.name)).text(), Q(c.expected));
        EXPECT_SAME(TPath(Q(c.folder), Q(c.name)).text(), Q(c.expected));
        EXPECT_SAME(TPath(Q(c.folder)).append(QStringView(Q(c.name))).text(), Q(c.expected));
    }
}

TEST(PathSeparators, InPlaceOperationsAndQueries)
{
    EXPECT_SAME(TPath().ensureTrailingSeparator().text(), Q("\\"));
    EXPECT_SAME(TPath(Q("C:\\a")).ensureTrailingSeparator().text(), Q("C:\\a\\"));
    EXPECT_SAME(TPath(Q("C:\\a\\")).ensureTrailingSeparator().text(), Q("C:\\a\\"));
    EXPECT_SAME(TPath(Q("a")).ensureLeadingSeparator().text(), Q("\\a"));
    EXPECT_SAME(TPath(Q("\\a")).ensureLeadingSeparator().text(), Q("\\a"));
    EXPECT_TRUE(TPath().withTrailingSeparator().isEmpty());
    EXPECT_SAME(TPath(Q("C:\\a")).withTrailingSeparator().text(), Q("C:\\a\\"));
    EXPECT_SAME(TPath(Q("C:\\a\\")).withTrailingSeparator().text(), Q("C:\\a\\"));
    EXPECT_SAME(TPath(Q("\\\\a\\\\")).trimLeadingSeparators().text(), Q("a\\\\"));
    EXPECT_SAME(TPath(Q("\\\\a\\\\")).trimTrailingSeparators().text(), Q("\\\\a"));
    EXPECT_FALSE(TPath::startsWithSeparator(QString()));
    EXPECT_FALSE(TPath::endsWithSeparator(QString()));
    EXPECT_TRUE(TPath::startsWithSeparator(Q("/a")));
    EXPECT_TRUE(TPath::endsWithSeparator(Q("a/")));
    const TPath path(Q("C:\\a\\b"));
    EXPECT_SAME(path.toForwardSlashes(), Q("C:/a/b"));
    EXPECT_SAME(path.text(), Q("C:\\a\\b")); // the forward form is a copy
    EXPECT_SAME(TPath(Q("/home/u/a.wav")).toSystemPath(), Q("/home/u/a.wav"));
}

// Logs and messages show the user's own form: a Linux path with "/", a
// Windows location as Windows writes it.
TEST(PathSeparators, NativeTextForLogsAndMessages)
{
    const struct
    {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/tmp/x/Korvane Zentho", "/tmp/x/Korvane Zentho"},
        {"\\tmp\\x\\Korvane Zentho", "/tmp/x/Korvane Zentho"},
        {"takes\\take 1.wav", "takes/take 1.wav"},
        {"C:\\Music\\song.wav", "C:\\Music\\song.wav"},
        {"c:/Music", "c:\\Music"},
        {"\\\\srv\\share\\a.wav", "\\\\srv\\share\\a.wav"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_SAME(TPath(Q(c.path)).toNativeText(), Q(c.shown));
        EXPECT_SAME(TPath::nativeText(Q(c.path)), Q(c.shown));
    }
}

TEST(PathRoots, RootKindsOfTheTable)
{
    const struct
    {
        const char* text;
        bool unc;
        bool drive;
        bool hasRoot;
        const char* rootWithout;
        const char* rootWith;
    } cases[] = {
        {"C:\\data", false, true, true, "C", "C:\\"},
        {"c:/data", false, true, true, "c", "c:\\"},
        {"C:", false, true, true, "C", "C:\\"},
        {"\\\\srv\\share\\x", true, false, true, "\\\\srv\\share", "\\\\srv\\share\\"},
        {"\\\\srv/share", true, false, true, "\\\\srv/share", "\\\\srv/share\\"},
        {"//srv/share/x", false, false, false, "", ""}, // two slashes are not a UNC path
        {"\\\\srv", true, false, false, "", ""},
        {"\\\\s*v\\share", true, false, false, "", ""},
        {"\\\\\\srv\\share", true, false, false, "", ""}, // the match must start at the first character
        {"\\home\\u", false, false, true, "\\", "\\"}, // Linux root
        {"/home/u", false, false, true, "\\", "\\"},
        {"\\", false, false, true, "\\", "\\"},
        {"a\\b", false, false, false, "", ""},
        {"1:\\x", false, false, false, "", ""},
        {"", false, false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = Q(c.text);
        EXPECT_SAME(TPath::isUncPath(text), c.unc);
        EXPECT_SAME(TPath::hasDriveLetter(text), c.drive);
        EXPECT_SAME(TPath::hasRoot(text), c.hasRoot);
        EXPECT_SAME(TPath::root(text, false), Q(c.rootWithout));
        EXPECT_SAME(TPath::root(text, true), Q(c.rootWith));
    }
}

TEST(PathRoots, StripRoot)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b", "a\\b"},
        {"\\\\srv\\share\\a", "a"},
        {"\\home\\u", "home\\u"},
        {"a\\b", "a\\b"},
        {"C:", ""},
        {"C:name", "name"}, // a drive-relative name keeps all its characters
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_SAME(TPath::stripRoot(Q(c.text)).text(), Q(c.expected));
    }
}

TEST(PathRoots, ChangeRoot)
{
    const struct
    {
        const char* text;
        const char* newRoot;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b", "D", "D:\\a\\b"},
        {"C:\\a\\b", "D:", "D:\\a\\b"},
        {"C:\\a\\b", "D:\\", "D:\\a\\b"},
        {"C:\\a\\b", "\\\\srv\\share", "\\\\srv\\share\\a\\b"},
        {"\\\\old\\s\\a", "D", "D:\\a"},
        {"\\home\\u", "D", "D:\\home\\u"},
        {"a\\b", "D", "D:\\a\\b"},
        {"C:\\a", "\\", "\\a"}, // the Linux root puts no colon in front
        {"C:\\a", "", "\\a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " -> " + c.newRoot);
        EXPECT_SAME(TPath(Q(c.text)).changeRoot(Q(c.newRoot)).text(), Q(c.expected));
    }
}

TEST(PathNames, LastComponentAndSuffix)
{
    const struct
    {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* suffix;
    } cases[] = {
        {"C:\\a\\archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
        {".hidden", ".hidden", "", "hidden"},
        {"C:\\a\\", "", "", ""},
        {"", "", "", ""},
        {"noext", "noext", "noext", ""},
        {"C:\\a.b\\file", "file", "file", ""},
        {"x.", "x.", "x", ""},
        {"/home/u/song.WAV", "song.WAV", "song", "WAV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = Q(c.path);
        EXPECT_SAME(TPath::fileName(path), Q(c.fileName));
        EXPECT_SAME(TPath::fileName(path, true), Q(c.fileName));
        EXPECT_SAME(TPath::fileName(path, false), Q(c.baseName));
        EXPECT_SAME(TPath::baseName(path), Q(c.baseName));
        const auto [base, suffix] = TPath::splitName(path);
        EXPECT_SAME(base, Q(c.baseName));
        EXPECT_SAME(suffix, Q(c.suffix));
    }
}

TEST(PathNames, HasSuffix)
{
    const struct
    {
        const char* path;
        const char* list; // null: a null list
        bool expected;
    } cases[] = {
        {"x.TAR.GZ", "tar.gz", true},
        {"x.TAR.GZ", "wav|tar.gz", false}, // only the last suffix counts with a list
        {"x.", "", true},
        {"x", "", true},
        {"x.wav", "", false},
        {"x", nullptr, true},
        {"x.wav", nullptr, false},
        {"\\home\\u\\.config\\x", "", true}, // a dot in a folder is no suffix
        {"a.AIFF", "wav|aiff", true},
        {"a.aiff", " wav | aiff ", true},
        {"a.wav", "wav", true},
        {"awav", "wav", false},
        {"wav", "wav", false},
        {"C:\\a.b\\c", "wav|b", false},
        {"C:\\x\\.wav", "wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + (c.list ? c.list : "(null)"));
        const QString list = c.list ? Q(c.list) : QString();
        EXPECT_SAME(TPath::hasSuffix(Q(c.path), c.list ? QStringView(list) : QStringView()), c.expected);
        EXPECT_SAME(TPath::hasSuffix(Q(c.path), c.list), c.expected);
    }
}

TEST(PathNames, FileNameWithoutSuffix)
{
    EXPECT_SAME(TPath::fileNameWithoutSuffix(Q("C:\\a\\x.WAV"), TAnyStringView("wav|aiff")), Q("x"));
    EXPECT_SAME(TPath::fileNameWithoutSuffix(Q("C:\\a\\x.mp3"), TAnyStringView("wav")), Q("x.mp3"));
    EXPECT_SAME(TPath::fileNameWithoutSuffix(Q("C:\\a\\x.wav"), TAnyStringView()), Q("x.wav"));
    EXPECT_SAME(TPath::fileNameWithoutSuffix(Q("C:\\a.wav\\x"), TAnyStringView("wav")), Q("x"));
}

TEST(PathNames, InsertBeforeSuffix)
{
    const struct
    {
        const char* path;
        const char* text;
        const char* expected;
    } cases[] = {
        {"C:\\a\\song.wav", "_edit", "C:\\a\\song_edit.wav"},
        {"C:\\a\\song_EDIT.wav", "_edit", "C:\\a\\song_EDIT.wav"},
        {"song", "_x", "song_x"},
        {"C:\\a.b\\song", "_x", "C:\\a.b\\song_x"},
        {"C:\\a\\s.tar.gz", "-1", "C:\\a\\s.tar-1.gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_SAME(TPath(Q(c.path)).insertBeforeSuffix(Q(c.text)).text(), Q(c.expected));
    }
}

TEST(PathNames, WithFileName)
{
    const struct
    {
        const char* path;
        const char* name;
        bool keepSuffix;
        const char* expected;
    } cases[] = {
        {"C:\\a\\old.wav", "new.mp3", true, "C:\\a\\new.wav"},
        {"C:\\a\\old.wav", "new.mp3", false, "C:\\a\\new.mp3"},
        {"C:\\a\\old.wav", "new", true, "C:\\a\\new.wav"},
        {"C:\\a\\old", "new.mp3", true, "C:\\a\\new"}, // no old suffix: the new one goes
        {"old.wav", "new", true, "new.wav"},
        {"\\old.wav", "new", true, "\\new.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " -> " + c.name);
        EXPECT_SAME(TPath::withFileName(Q(c.path), Q(c.name), c.keepSuffix).text(), Q(c.expected));
    }
}

TEST(PathNames, StripWildcardName)
{
    EXPECT_SAME(TPath(Q("C:\\a\\*.wav")).stripWildcardName().text(), Q("C:\\a"));
    EXPECT_SAME(TPath(Q("C:\\a\\take?")).stripWildcardName().text(), Q("C:\\a"));
    EXPECT_SAME(TPath(Q("C:\\a\\b")).stripWildcardName().text(), Q("C:\\a\\b"));
    EXPECT_SAME(TPath(Q("C:\\a*\\b")).stripWildcardName().text(), Q("C:\\a*\\b"));
}

TEST(PathStructure, ParentPath)
{
    const struct
    {
        const char* path;
        const char* parent;
    } cases[] = {
        {"C:\\a\\b", "C:\\a"},
        {"C:\\a", "C:"},
        {"C:\\", "C:"},
        {"C:", "C:"},
        {"\\\\srv\\share\\a", "\\\\srv\\share"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv\\share\\", "\\\\srv\\share"},
        {"a\\b\\", "a"},
        {"a", ""},
        {"", ""},
        {"C:\\a\\\\b", "C:\\a"},
        // The Linux root is its own parent, as a drive is.
        {"\\home\\u\\x.wav", "\\home\\u"},
        {"\\home", "\\"},
        {"\\", "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_SAME(TPath::parentPath(Q(c.path)).text(), Q(c.parent));
        TPath inPlace(Q(c.path));
        EXPECT_SAME(inPlace.removeLastComponent().text(), Q(c.parent));
    }
}

TEST(PathStructure, Components)
{
    const struct
    {
        const char* path;
        const char* root;
        QStringList parts;
    } cases[] = {
        {"C:\\a\\b", "C:\\", {"a", "b"}},
        {"\\\\srv\\share\\a", "\\\\srv\\share\\", {"a"}},
        {"\\a\\b", "\\", {"a", "b"}},
        {"a/b", "", {"a", "b"}},
        {"C:", "C:\\", {}},
        {"C:\\\\a\\\\", "C:\\", {"a"}},
        {"\\\\srv", "\\\\srv\\", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QString root = Q("garbage");
        QStringList parts = {Q("garbage")};
        TPath::components(Q(c.path), root, parts);
        EXPECT_SAME(root, Q(c.root));
        EXPECT_SAME(parts, c.parts);
    }
}

TEST(PathStructure, Resolve)
{
    const struct
    {
        const char* base;
        const char* relative;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b", "..\\c", "C:\\a\\c"},
        {"C:\\a", "..\\..\\c", ""},
        {"C:\\a\\b", "..\\..\\..\\c", ""},
        {"C:\\x", "a\\..\\b", "C:\\a\\b"}, // ".." consumes a component of the base
        {"C:\\a\\b", "c:\\d", "c:\\d"},
        {"C:\\a\\b", "", "C:\\a\\b"},
        {"C:\\a", ".\\b", "C:\\a\\.\\b"},
        {"\\opt\\app\\bin", "..\\share", "\\opt\\app\\share"},
        {"\\opt\\app", "\\etc\\x", "\\etc\\x"}, // a Linux absolute path has a root
        {"\\\\srv\\share\\a", "..\\b", "\\\\srv\\share\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
        EXPECT_SAME(TPath::resolve(Q(c.base), Q(c.relative)).text(), Q(c.expected));
    }
}

TEST(PathStructure, Normalize)
{
    const struct
    {
        const char* path;
        QString expected;
    } cases[] = {
        {"C:\\a\\.\\b\\..\\c", Q("C:\\a\\c")},
        {"..\\a", Q("a")},
        {"\\..\\a", Q("\\a")},
        {"a\\b\\..\\..\\c", Q("c")},
        {".\\a", CurrentFolderText() + Q("\\a")},
        {"", Q("")},
        {"/home/u/../v/./w", Q("\\home\\v\\w")},
        {"\\\\srv\\share\\a\\..\\b", Q("\\\\srv\\share\\b")},
        {"C:\\a\\\\b\\", Q("C:\\a\\b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_SAME(TPath(Q(c.path)).normalize().text(), c.expected);
    }
}

TEST(PathStructure, MakeAbsolute)
{
    const struct
    {
        const char* path;
        const char* base;
        QString expected;
    } cases[] = {
        {"\"a.wav\"", "C:\\cue", Q("C:\\cue\\a.wav")},
        {"sub\\..\\b.wav", "C:\\cue\\", Q("C:\\cue\\b.wav")},
        {"D:\\x.wav", "C:\\cue", Q("D:\\x.wav")},
        {"", "C:\\cue", Q("C:\\cue")},
        {"", "", CurrentFolderText()},
        {"\\home\\x.wav", "\\cue", Q("\\home\\x.wav")},
        {"a.wav", "\\home\\u\\", Q("\\home\\u\\a.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.base);
        EXPECT_SAME(TPath(Q(c.path)).makeAbsolute(Q(c.base)).text(), c.expected);
    }
}

TEST(PathStructure, IsSameOrInside)
{
    const struct
    {
        const char* path;
        const char* folder;
        bool expected;
    } cases[] = {
        {"C:\\Data\\X", "C:\\Data\\", true},
        {"C:\\DataX", "C:\\Data", false},
        {"C:\\Data", "C:\\Data", true},
        {"C:/Data/x", "C:\\Data", true},
        {"C:\\Data\\X", "c:\\data\\", false}, // case-sensitive on this platform
        {"", "C:\\", false},
        {"C:\\", "", false},
        {"\\home\\u\\f", "\\", true},
        {"\\home\\u", "\\home\\u\\", true},
        {"\\home\\uv", "\\home\\u", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_SAME(TPath::isSameOrInside(Q(c.path), Q(c.folder)), c.expected);
    }
}

TEST(PathStructure, Overlaps)
{
    const struct
    {
        const char* a;
        const char* b;
        bool expected;
        const char* out;
    } cases[] = {
        {"\\a\\b", "\\a\\b\\c", true, "\\a\\b"},
        {"\\a\\b\\c\\", "\\a\\b", true, "\\a\\b"},
        {"\\x\\ab", "\\ab", true, "\\ab"}, // a substring test, not a prefix test
        {"\\a", "\\b", false, ""},
        {"\\A", "\\a", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        TPath out(Q("garbage"));
        EXPECT_SAME(TPath::overlaps(Q(c.a), Q(c.b), out), c.expected);
        EXPECT_SAME(out.text(), Q(c.out));
    }
}

TEST(PathStructure, CommonPrefix)
{
    const struct
    {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b\\c", "C:\\a\\b\\d", "C:\\a\\b"},
        {"C:\\a", "D:\\a", ""},
        {"C:\\a\\b\\c", "c:\\A\\b\\d", ""}, // case-sensitive on this platform
        {"C:\\x", "C:\\y", "C:\\"},
        {"\\home\\u\\a", "\\home\\v", "\\home"},
        {"a\\b", "a\\c", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_SAME(TPath::commonPrefix(Q(c.a), Q(c.b)).text(), Q(c.expected));
    }
}

TEST(PathStructure, AncestorFolderNames)
{
    const QString path = Q("C:\\a\\b\\c.wav");
    const char* levels[] = {"c.wav", "b", "a", "", ""};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        EXPECT_SAME(TPath::folderNameAt(path, level), Q(levels[level]));
    }
    EXPECT_SAME(TPath::folderNameAt(Q("C:\\a\\b.wav"), 2), Q(""));
    EXPECT_SAME(TPath::folderNameAt(Q("C:\\a\\b.wav"), 5), Q(""));
    EXPECT_SAME(TPath::folderNameAt(Q("C:\\a?b\\c.wav"), 1), Q("a_b"));
    EXPECT_SAME(TPath::folderNameAt(Q("C:\\a\\b.wav"), -1), Q(""));

    const struct
    {
        const char* path;
        int levels;
        char separator;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b\\c.wav", 2, '/', "b/c.wav"},
        {"C:\\a\\b\\c.wav", 3, '/', "a/b/c.wav"},
        {"C:\\a\\b\\c.wav", 10, '-', "a-b-c.wav"},
        {"C:\\a\\b\\c.wav", 0, '/', ""},
        {"\\home\\u\\x.wav", 4, '/', "home/u/x.wav"},
        {"\\\\srv\\share\\x.wav", 3, '/', "share/x.wav"}, // a share names itself, a drive does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.levels));
        EXPECT_SAME(TPath::folderNames(Q(c.path), c.levels, QChar(c.separator)), Q(c.expected));
    }
}

TEST(PathForms, Elided)
{
    const QString thirty = Q("C:\\abcdefghijklmnopqrstuvwxyz0");
    ASSERT_EQ(thirty.size(), 30);
    const QString elided = TPath::elided(thirty, 10);
    EXPECT_SAME(elided.size(), 13);
    EXPECT_SAME(elided, Q("C:\\ab...wxyz0"));
    EXPECT_SAME(TPath::elided(thirty, 30), thirty);
    EXPECT_SAME(TPath::elided(thirty, 0), Q("..."));
    EXPECT_SAME(TPath::elided(thirty, -5), Q("..."));
}

TEST(PathForms, QuotedForCommandLine)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "\" \""},
        {"abc", "\"abc\""},
        {"abc\"", "\"abc\""},
        {"\"abc", "\"abc\""},
        {"\"", "\"\""},
        {"C:/a b", "\"C:\\a b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_SAME(TPath::quotedForCommandLine(Q(c.text)), Q(c.expected));
    }
}

TEST(PathForms, RootEncoded)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b", "{C}\\a\\b"},
        {"\\\\srv\\share\\a", "{srv}{share}\\a"},
        {"\\home\\u", "{}\\home\\u"},
        {"a\\b", "{}\\a\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_SAME(TPath::rootEncoded(Q(c.path)), Q(c.expected));
    }
}

TEST(PathForms, HashKey)
{
    EXPECT_SAME(TPath::hashKey(Q("C:\\a\\b.wav")), Q("694fadba4decfdbc715d77c926087b1b"));
    EXPECT_SAME(TPath::hashKey(Q("C:/a/b.wav")), Q("694fadba4decfdbc715d77c926087b1b")); // native separators
    EXPECT_SAME(TPath::hashKey(Q("C:\\a\\b.wav"), QByteArray("C")), Q("dbe6ff44981044fc85f8c9c149ad0721"));
    EXPECT_SAME(TPath::hashKey(Q("\\home\\ü.wav")), Q("14a291b37ac2cb5e7fd391bc530f9e61")); // UTF-8
}

TEST(PathForms, ProgramFileHashIsKeptPerTag)
{
    const TPath programFile(ESpecialLocation::ProgramFile);
    ASSERT_FALSE(programFile.isEmpty());
    EXPECT_SAME(ProgramFileHash(0), TPath::hashKey(programFile));
    EXPECT_SAME(ProgramFileHash('C'), TPath::hashKey(programFile, QByteArray("C")));
    EXPECT_SAME(ProgramFileHash('T'), TPath::hashKey(programFile, QByteArray("T")));
    EXPECT_SAME(ProgramFileHash('C'), ProgramFileHash('C'));
    EXPECT_NE(ProgramFileHash(0), ProgramFileHash('C'));
}

TEST(PathForms, DisplayName)
{
    EXPECT_SAME(TPath::displayName(Q("C:\\x\\song.wav")), Q("song.wav"));
    EXPECT_SAME(TPath::displayName(Q("C:\\x\\L.wav|R.wav")), Q("L.wav | R.wav"));
    EXPECT_SAME(TPath::displayName(Q("C:\\x\\L.wav|")), Q("C:\\x\\L.wav|")); // one item: as it is
}

TEST(PathForms, UrlRoundTrip)
{
    const TPath path(Q("/home/u/a b#1.wav"));
    const QUrl url = TPath::toUrl(path);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_SAME(url.toLocalFile(), Q("/home/u/a b#1.wav"));
    EXPECT_SAME(TPath::fromUrl(url), path);
}

TEST(PathForms, DebugStreamWritesForwardSlashesAndKeepsSpacing)
{
    QString out;
    {
        QDebug debug(&out);
        debug << TPath(Q("C:\\a\\b")) << 1;
        EXPECT_TRUE(debug.autoInsertSpaces());
    }
    EXPECT_SAME(out, Q("\"C:/a/b\" 1 "));
}

// The archive holds "/" separators; reading gives the "\" form back, in
// both archive modes, with text that XML must escape.
TEST(PathArchive, RoundTripStoresForwardSlashes)
{
    const struct
    {
        const char* path;
        const char* stored;
    } cases[] = {
        {"C:\\Music\\song.wav", "C:/Music/song.wav"},
        {"\\\\srv\\share\\x", "//srv/share/x"},
        {"/home/u/a b&<\"x\">.wav", "/home/u/a b&<\"x\">.wav"},
        {"/home/u/Gr\xC3\xA4te/\xE6\x97\xA5.wav", "/home/u/Gr\xC3\xA4te/\xE6\x97\xA5.wav"},
        {"", ""},
    };
    for (const int mode : {0, 1}) {
        for (const auto& c : cases) {
            TArchiveSerializer writer(mode, "Test");
            TPath(Q(c.path)).writeToArchive(writer, "pth");
            const QByteArray bytes = writer.data();

            TArchiveDeserializer raw(mode, bytes, true, true);
            {
                const TArchiveReadSection section(raw, "pth");
                ASSERT_TRUE(section.exists()) << c.path;
                EXPECT_EQ(raw.readCString(QByteArray(), "str"), QByteArray(c.stored)) << mode << c.path;
            }

            TArchiveDeserializer reader(mode, bytes, true, true);
            TPath read(Q("unchanged"));
            EXPECT_TRUE(read.readFromArchive(reader, "pth")) << mode << c.path;
            EXPECT_SAME(read.text(), TPath(Q(c.path)).text());
        }
    }
}

TEST(PathArchive, MissingSectionOrValue)
{
    TArchiveSerializer writer(0, "Test");
    {
        const TArchiveWriteSection section(writer, "emp");
        writer.writeInt(1, "other");
    }
    writer.writeCString("C:/outer", "str"); // outside any section: never read as the path
    const QByteArray bytes = writer.data();

    TArchiveDeserializer reader(0, bytes, true, true);
    TPath path(Q("C:\\kept"));
    EXPECT_FALSE(path.readFromArchive(reader, "pth"));
    EXPECT_SAME(path.text(), Q("C:\\kept"));
    EXPECT_TRUE(path.readFromArchive(reader, "emp"));
    EXPECT_TRUE(path.isEmpty());
}

TEST(PathUnions, SplitPathUnion)
{
    const struct
    {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"C:\\x\\L.wav|R.wav", {"C:\\x\\L.wav", "C:\\x\\R.wav"}},
        {"C:\\x\\L.wav|D:\\y\\R.wav", {"C:\\x\\L.wav", "D:\\y\\R.wav"}},
        {" C:/x/L.wav | R.wav |", {"C:\\x\\L.wav", "C:\\x\\R.wav"}},
        {"C:/x/a.wav", {"C:\\x\\a.wav"}},
        {"|", {}},
        {"/m/L.wav|/R.wav", {"\\m\\L.wav", "\\R.wav"}}, // a file in the Linux root stays there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList texts;
        for (const TPath& path : SplitPathUnion(Q(c.text)))
            texts.append(path.text());
        EXPECT_SAME(texts, c.expected);
        EXPECT_SAME(TPath::isPathUnion(Q(c.text)), QString::fromUtf8(c.text).contains(u'|'));
    }
}

TEST(PathUnions, BuildPathUnion)
{
    const TPath left(Q("C:\\x\\L.wav"));
    const TPath right(Q("C:\\x\\R.wav"));
    EXPECT_SAME(BuildPathUnion({left}, QString()), Q("C:\\x\\L.wav"));
    EXPECT_SAME(BuildPathUnion({left, right}, QString()), Q("C:\\x\\L.wav|C:\\x\\R.wav"));
    EXPECT_SAME(BuildPathUnion({left, right}, Q("C:\\x")), Q("C:\\x\\L.wav|C:\\x\\R.wav|L.wav|R.wav"));
    EXPECT_SAME(BuildPathUnion({left, right}, Q("C:\\y")), Q("C:\\x\\L.wav|C:\\x\\R.wav|..\\x\\L.wav|..\\x\\R.wav"));
    EXPECT_SAME(BuildPathUnion({}, QString()), Q(""));
    EXPECT_SAME(BuildPathUnion({left, right, left}, Q("C:\\x")), Q(""));
    // What BuildPathUnion writes, SplitPathUnion reads back (the relative items follow).
    const QList<TPath> back = SplitPathUnion(BuildPathUnion({left, right}, QString()));
    EXPECT_SAME(back, (QList<TPath>{left, right}));
}

TEST(PathHelpers, JoinNameAndSuffix)
{
    EXPECT_SAME(JoinNameAndSuffix(Q("a"), Q("")), Q("a"));
    EXPECT_SAME(JoinNameAndSuffix(Q("a"), Q("wav")), Q("a.wav"));
}

class PreferredDialogFolderTest : public ::testing::Test
{
protected:
    void TearDown() override { SetLastDialogFolder(TPath()); }
    QTemporaryDir dir;
};

TEST_F(PreferredDialogFolderTest, RemembersTheLastFolderOnlyWhileItExists)
{
    ASSERT_TRUE(dir.isValid());
    const TPath existing(dir.path());
    const TPath missing(existing, Q("gone"));
    const QString fallback = Q("C:\\fallback");

    SetLastDialogFolder(TPath());
    EXPECT_SAME(PreferredDialogFolder(fallback).text(), fallback);
    EXPECT_TRUE(PreferredDialogFolder(QString()).isEmpty());

    SetLastDialogFolder(existing);
    EXPECT_SAME(PreferredDialogFolder(fallback), existing);

    SetLastDialogFolder(missing);
    EXPECT_SAME(PreferredDialogFolder(fallback).text(), fallback);
    EXPECT_SAME(PreferredDialogFolder(QString()), missing); // no other choice
}

// Paths of this system go through every step in their backslash form and reach
// the file system in their system form.
TEST(PathLinux, AbsolutePathsEndToEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TPath folder(dir.path());
    ASSERT_TRUE(folder.text().startsWith(u'\\'));
    EXPECT_TRUE(TPath::hasRoot(folder));
    EXPECT_SAME(TPath::root(folder, true), Q("\\"));

    const TPath file(folder, Q("takes"), Q("take 1.wav"));
    ASSERT_TRUE(QDir().mkpath(TPath::parentPath(file).toSystemPath()));
    {
        QFile out(file.toSystemPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("RIFF");
    }
    EXPECT_TRUE(QFileInfo::exists(file.toSystemPath()));
    EXPECT_SAME(file.toSystemPath(), dir.path() + Q("/takes/take 1.wav"));

    EXPECT_SAME(TPath::parentPath(TPath::parentPath(file)), folder);
    EXPECT_TRUE(TPath::isSameOrInside(file, folder));
    EXPECT_SAME(TPath::commonPrefix(file, TPath(folder, Q("other"))), folder);
    EXPECT_SAME(TPath::resolve(TPath::parentPath(file), Q("..\\takes\\take 1.wav")), file);
    EXPECT_SAME(TPath::resolve(folder, dir.path() + Q("/takes")), TPath(folder, Q("takes")));
    EXPECT_SAME(TPath(dir.path() + Q("/./takes/x/../take 1.wav")).normalize(), file);
    EXPECT_SAME(TPath(Q("take 1.wav")).makeAbsolute(TPath::parentPath(file)), file);
    EXPECT_SAME(MakeRelativePath(folder, file), Q("takes\\take 1.wav"));
    EXPECT_SAME(TPath::folderNames(file, 2, u'/'), Q("takes/take 1.wav"));
    EXPECT_SAME(TPath::fromUrl(TPath::toUrl(file)), file);

    // The parent walk ends at the root, which is its own parent.
    TPath walk = file;
    int steps = 0;
    while (walk != TPath(Q("\\")) && steps < 100) {
        walk.removeLastComponent();
        ++steps;
    }
    EXPECT_SAME(walk.text(), Q("\\"));
    EXPECT_SAME(TPath::parentPath(walk).text(), Q("\\"));

    const QList<TPath> pair = SplitPathUnion(file.text() + Q("|take 2.wav"));
    ASSERT_EQ(pair.size(), 2);
    EXPECT_SAME(pair[1], TPath(folder, Q("takes"), Q("take 2.wav")));
}

} // namespace
