#include "foundation/files/file_content.h"

#include "foundation/system/exception.h"
#include "foundation/paths/path.h"
#include "tests/foundation/files/disk_file_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

using disk_file_test::DiskFileTest;
using disk_file_test::PatternBytes;
using disk_file_test::ReadBytes;

QByteArray Md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

class FileContentTest : public DiskFileTest
{
};

TEST_F(FileContentTest, ReadFileBytesReadsTheWholeFileOrItsStart)
{
    const QByteArray bytes = PatternBytes(100);
    const QString path = makeFile("take.bin", bytes);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(ReadFileBytes(path, 10), bytes.left(10));
    EXPECT_EQ(ReadFileBytes(path, 1000), bytes);
    EXPECT_TRUE(ReadFileBytes(makeFile("empty.bin", {})).isEmpty());
    EXPECT_TRUE(ReadFileBytes(at("missing.bin")).isEmpty());
    EXPECT_TRUE(ReadFileBytes(folder()).isEmpty());
}

TEST_F(FileContentTest, ReadFileBytesOfAFileBeyondOneArrayGivesNothingRatherThanAPart)
{
    const QString path = at("huge.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(3) << 30)); // sparse: no disk space taken
    }
    EXPECT_TRUE(ReadFileBytes(path).isEmpty());
    EXPECT_EQ(ReadFileBytes(path, 16), QByteArray(16, '\0'));
}

TEST_F(FileContentTest, WriteFileBytesReplacesTheFileAndCanMakeItsFolder)
{
    const QString path = at("new/folder/preset.dat");
    EXPECT_THROW(WriteFileByteArray(path, QByteArrayLiteral("abc"), false, false), TException);
    WriteFileByteArray(path, QByteArrayLiteral("abc"), false, true);
    EXPECT_EQ(ReadBytes(path), "abc");
    WriteFileBytes(path, "xy", 2, true, false);
    EXPECT_EQ(ReadBytes(path), "xy");
    WriteFileBytes(path, nullptr, 0, false, false);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(FileContentTest, FilesEqualComparesEveryByte)
{
    const QByteArray bytes = PatternBytes(100000);
    QByteArray changed = bytes;
    changed[77777] = 'x';
    const QString a = makeFile("a.bin", bytes);
    const QString same = makeFile("same.bin", bytes);
    const QString differs = makeFile("differs.bin", changed);
    const QString longer = makeFile("longer.bin", bytes + 'x');
    const QString emptyA = makeFile("empty1.bin", {});
    const QString emptyB = makeFile("empty2.bin", {});
    const QString upper = makeFile("A.bin", changed);
    const struct
    {
        QString a;
        QString b;
        bool equal;
    } cases[] = {
        {a, a, true},          {a, same, true},         {a, differs, false},      {a, longer, false},
        {emptyA, emptyB, true}, {emptyA, a, false},     {a, at("missing"), false}, {at("missing"), at("missing"), false},
        {a, upper, false}, // another file here, though the names differ only in case
        {folder(), folder(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilesEqual(c.a, c.b), c.equal) << c.a.toStdString() << " " << c.b.toStdString();
}

struct TMd5Case
{
    const char* name;
    QList<TRange> excluded;
    QByteArray (*kept)(const QByteArray& bytes);
};

TEST_F(FileContentTest, Md5LeavesOutTheExcludedRanges)
{
    const int size = 2 * 1048576 + 5000;
    const QByteArray bytes = PatternBytes(size);
    const QString path = makeFile("take.wav", bytes);
    const TMd5Case cases[] = {
        {"none", {}, [](const QByteArray& b) { return b; }},
        {"everything", {{0, 2 * 1048576 + 4999}}, [](const QByteArray&) { return QByteArray(); }},
        {"bytes 10 to 19", {{10, 19}}, [](const QByteArray& b) { return b.left(10) + b.mid(20); }},
        {"across a block boundary", {{1048570, 1048590}},
         [](const QByteArray& b) { return b.left(1048570) + b.mid(1048591); }},
        {"two, out of order", {{5000, 5099}, {100, 199}},
         [](const QByteArray& b) { return b.left(100) + b.mid(200, 4800) + b.mid(5100); }},
        {"overlapping", {{100, 299}, {200, 399}}, [](const QByteArray& b) { return b.left(100) + b.mid(400); }},
        {"beyond the end", {{size + 10, size + 100}}, [](const QByteArray& b) { return b; }},
        {"the tail", {{size - 10, size + 100}}, [](const QByteArray& b) { return b.left(b.size() - 10); }},
        {"an empty range", {{50, 10}}, [](const QByteArray& b) { return b; }},
    };
    for (const TMd5Case& c : cases) {
        const QByteArray digest = FileMd5(path, c.excluded.isEmpty() ? nullptr : &c.excluded);
        EXPECT_EQ(digest, Md5(c.kept(bytes))) << c.name;
    }
    const QList<TRange> noRanges;
    EXPECT_EQ(FileMd5(path, &noRanges), Md5(bytes));
}

TEST_F(FileContentTest, Md5OfAnEmptyOrMissingFileIsEmpty)
{
    EXPECT_TRUE(FileMd5(makeFile("empty.bin", {})).isEmpty());
    EXPECT_TRUE(FileMd5(at("missing.bin")).isEmpty());
    EXPECT_EQ(FileMd5(makeFile("small.bin", "abc")).size(), 16);
}

TEST_F(FileContentTest, TemporaryNamesAreFree)
{
    const QString first = TempFilePath(folder());
    EXPECT_TRUE(first.endsWith(QStringLiteral(".$$$"))) << first.toStdString();
    EXPECT_EQ(TPath::parentPath(TPath(first)), TPath(folder()));
    EXPECT_FALSE(QFileInfo::exists(TPath(first).toSystemPath()));
    EXPECT_TRUE(TempFilePathWithExtension(folder(), QStringLiteral("wav")).endsWith(QStringLiteral(".wav")));
    EXPECT_TRUE(TempFilePathInTempFolder(QStringLiteral("render"), QStringLiteral("wav")).contains(QStringLiteral("render")));

    const QString take = TempFilePathForName(folder(), QStringLiteral("Take: 1"), QStringLiteral("wav"));
    EXPECT_EQ(take, TPath(folder(), QStringLiteral("Take_ 1.wav")).text());
    disk_file_test::WriteBytes(take, "x");
    EXPECT_EQ(TempFilePathForName(folder(), QStringLiteral("Take: 1"), QStringLiteral("wav")),
              TPath(folder(), QStringLiteral("Take_ 1_2.wav")).text());
    EXPECT_EQ(TempFilePathForName(folder(), QStringLiteral("dot."), QStringLiteral("txt")),
              TPath(folder(), QStringLiteral("dot.txt")).text());
    // The folder is made; a folder that cannot be made gives nothing.
    const QString inside = TempFilePathForName(at("made"), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(inside, TPath(at("made"), QStringLiteral("a.b")).text());
    EXPECT_TRUE(QFileInfo(at("made")).isDir());
    makeFile("plain", "x");
    EXPECT_TRUE(TempFilePathForName(at("plain/sub"), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
}

TEST(FileContent, EndsWithMatchWantsTheMatchAtTheEnd)
{
    const QRegularExpression digits(QStringLiteral("\\d+"));
    const struct
    {
        const char* text;
        bool ends;
    } cases[] = {{"take12", true}, {"12take", false}, {"", false}, {"7", true}, {"take", false}, {"1a2", true}};
    for (const auto& c : cases)
        EXPECT_EQ(EndsWithMatch(QString::fromUtf8(c.text), digits, nullptr), c.ends) << c.text;
    QRegularExpressionMatch match;
    EXPECT_TRUE(EndsWithMatch(QStringLiteral("take 042"), QRegularExpression(QStringLiteral("(\\d)(\\d+)")), &match));
    EXPECT_EQ(match.captured(0), QStringLiteral("042"));
}

struct TDelimitedCase
{
    const char* name;
    QByteArray text;
    QList<QStringList> rows;
};

TEST_F(FileContentTest, DelimitedTextFilesGiveRowsOfFields)
{
    const TDelimitedCase cases[] = {
        {"quotes", "a,\"b,c\",\"d\"\"e\"\n", {{"a", "b,c", "d\"e"}}},
        {"no final line break", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"trailing separator at the end", "x\na,b,", {{"x"}, {"a", "b"}}},
        {"trailing separator before a line break", "a,b,\n", {{"a", "b", ""}}},
        {"empty lines and CR LF", "a\r\n\r\n\nb\r\n", {{"a"}, {"b"}}},
        {"line break inside quotes", "\"one\ntwo\",x\n", {{"one\ntwo", "x"}}},
        {"quote in an unquoted field", "a\"\"b,c\n", {{"a\"b", "c"}}},
        {"quote at the very end", "a,\"", {{"a"}}},
        {"UTF-8", "\xc3\xa4,\xe2\x82\xac\n", {{QString::fromUtf8("\xc3\xa4"), QString::fromUtf8("\xe2\x82\xac")}}},
        {"empty file", "", {}},
        {"empty fields", ",,\n", {{"", "", ""}}},
    };
    for (const TDelimitedCase& c : cases) {
        const QString path = makeFile("table.csv", c.text);
        EXPECT_EQ(ReadDelimitedTextFile(path, u','), c.rows) << c.name;
    }
    EXPECT_EQ(ReadDelimitedTextFile(makeFile("semi.csv", "a;b,c\n"), u';'), (QList<QStringList>{{"a", "b,c"}}));
    EXPECT_TRUE(ReadDelimitedTextFile(at("missing.csv"), u',').isEmpty());
}

} // namespace
