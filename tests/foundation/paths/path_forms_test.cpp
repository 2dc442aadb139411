#include "foundation/paths/path_forms.h"

#include "foundation/paths/path.h"
#include "foundation/folders/standard_location.h"
#include "tests/foundation/text/text_expect.h"
#include "tests/support/utf8_text.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace {

// A path of exactly the given length: root, then names of ten characters.
QString PathOfLength(const QString& root, qsizetype length)
{
    QString path = root;
    while (path.size() < length)
        path += QStringLiteral("\\abcdefghi");
    path.truncate(length);
    return path;
}

TEST(LongPaths, ToLongPath)
{
    const QString at247 = PathOfLength(Q("C:"), 247);
    const QString at248 = PathOfLength(Q("C:"), 248);
    const QString unc300 = PathOfLength(Q("\\\\srv\\share"), 300);
    const QString linux300 = PathOfLength(Q(""), 300);
    const QString prefixed = Q("\\\\?\\") + at248;
    const struct
    {
        QString path;
        QString expected;
    } cases[] = {
        {at247, at247},
        {at248, Q("\\\\?\\") + at248},
        {unc300, Q("\\\\?\\UNC\\") + unc300.mid(2)},
        {Q("\\\\\\") + unc300.mid(2), Q("\\\\?\\UNC\\") + unc300.mid(2)}, // every leading backslash goes
        {linux300, Q("\\\\?\\") + linux300},
        {prefixed, prefixed},
        {Q(""), Q("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.left(20).toStdString());
        EXPECT_SAME(ToLongPath(c.path), TPath(c.expected));
    }
}

TEST(BackupNames, BackupFileName)
{
    const struct
    {
        const char* path;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"C:\\a.wav", nullptr, "C:\\a.wav.bak"},
        {"C:\\a.wav", "~", "C:\\a.wav.bak"},
        {"C:\\a.wav", "", "C:\\a.wav.bak"},
        {"song.wav", "bk", "song.bk"},
        {"song", "bk", "song.bk"},
        {"\\home\\x.y\\song", "old", "\\home\\x.y\\song.old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TPath path(Q(c.path));
        EXPECT_SAME(BackupFileName(path, c.suffix), TPath(Q(c.expected)));
    }
}

TEST(RelativePaths, MakeRelativeInPlace)
{
    const struct
    {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b", "C:\\a\\b\\c\\d.wav", "c\\d.wav"},
        {"C:\\a\\b\\", "C:\\a\\b\\c\\d.wav", "c\\d.wav"},
        {"C:\\a\\b", "C:\\a\\x\\y", "..\\x\\y"},
        {"C:\\a\\b\\", "C:\\a\\x\\y", "..\\x\\y"},
        {"C:\\a\\b", "D:\\a", ""},
        {"", "C:\\a\\b", "a\\b"},
        {"\\home\\u", "\\home\\u\\x.wav", "x.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.path);
        TPath path(Q(c.path));
        EXPECT_SAME(MakeRelative(path, Q(c.base)), TPath(Q(c.expected)));
    }
}

TEST(ProgramPaths, LocationsAndFoldersBelowTheProgram)
{
    EXPECT_SAME(Lib64Path(u"vorbis.so"), TPath(Q("lib64\\vorbis.so")));
    EXPECT_SAME(Lib64Path(nullptr), TPath(Q("lib64")));

    const TPath programFolder = ProgramFolderPath();
    ASSERT_FALSE(programFolder.isEmpty());
    EXPECT_SAME(programFolder, TPath(ESpecialLocation::ProgramFolder));
    EXPECT_SAME(ProgramFilePath(), TPath(ESpecialLocation::ProgramFile));
    EXPECT_SAME(CurrentFolderPath(), TPath(QDir::currentPath()));
    EXPECT_SAME(TempFolderPath(), TPath(QDir::tempPath()));

    EXPECT_SAME(AbsoluteFromProgramFolder(u"System\\lib.so"), TPath(programFolder.text(), Q("System\\lib.so")));
    EXPECT_SAME(AbsoluteFromProgramFolder(u"/usr/lib/x.so"), TPath(Q("\\usr\\lib\\x.so")));
    EXPECT_SAME(AbsoluteFromProgramFolder(u"D:\\x.so"), TPath(Q("D:\\x.so")));
}

} // namespace
