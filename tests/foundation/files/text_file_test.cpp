#include "foundation/files/text_file.h"

#include "foundation/system/exception.h"
#include "foundation/paths/path.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <vector>

namespace {

class TextFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return file;
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

TEST_F(TextFile, ReadTextLinesCutsTrimsAndSkips)
{
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool trimBlanks;
        bool skipEmpty;
        QList<QByteArray> expected;
    };
    const std::vector<TCase> cases = {
        {"CR LF", "a\r\nb\r\n", false, false, {"a", "b"}},
        {"LF, no final end", "a\nb", false, false, {"a", "b"}},
        {"CR only", "a\rb\rc", false, false, {"a", "b", "c"}},
        // While an LF is left, a CR is no line end.
        {"CR before the last LF", "a\rb\nc\rd", false, false, {"a\rb", "c", "d"}},
        {"byte-order mark", kBom + "x\r\ny", false, false, {"x", "y"}},
        {"blanks kept", " a \t\r\n", false, false, {" a \t"}},
        {"blanks trimmed", " a \t\r\n", true, false, {"a"}},
        {"empty lines kept", "a\r\n\r\n \r\nb", false, false, {"a", "", " ", "b"}},
        {"empty lines skipped", "a\r\n\r\n \r\nb", true, true, {"a", "b"}},
        {"only a mark", kBom, false, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> lines{"stale"};
        ReadTextLines(write("lines.txt", c.bytes), lines, c.trimBlanks, c.skipEmpty);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(TextFile, ReadersLeaveTheirOutputForMissingAndEmptyFiles)
{
    const QString empty = write("empty.txt", "");
    for (const QString& file : {empty, path("missing.txt")}) {
        QList<QByteArray> lines{"kept"};
        ReadTextLines(file, lines, true, true);
        EXPECT_EQ(lines, QList<QByteArray>{"kept"});
        QStringList strings{QStringLiteral("kept")};
        ReadTextFileLines(file, strings, false);
        EXPECT_EQ(strings, QStringList{QStringLiteral("kept")});
        QList<TPath> paths{TPath(QStringLiteral("kept"))};
        ReadPathListFile(file, paths);
        EXPECT_EQ(paths.size(), 1);
    }
    QByteArray bytes("stale");
    ReadFileBytes(path("missing.txt"), bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(ReadStreamLines(path("missing.txt")).isEmpty());
    EXPECT_TRUE(ReadRawLines(path("missing.txt")).isEmpty());
    EXPECT_TRUE(ReadTextFile(path("missing.txt")).isEmpty());
}

TEST_F(TextFile, ReadersRaiseWhenAnExistingFileCannotBeRead)
{
    // A folder has a size but no bytes to read.
    QList<QByteArray> folderLines{"kept"};
    EXPECT_THROW(ReadTextLines(m_dir.path(), folderLines, true, true), TException);
    QStringList folderStrings;
    EXPECT_THROW(ReadTextFileLines(m_dir.path(), folderStrings, true), TException);

    const QString file = write("locked.txt", "abc\r\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    if (QFile(file).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    QList<QByteArray> lines;
    EXPECT_THROW(ReadTextLines(file, lines, true, true), TException);
    QByteArray bytes;
    EXPECT_THROW(ReadFileBytes(file, bytes), TException);
    QStringList strings;
    EXPECT_THROW(ReadTextFileLines(file, strings, true), TException);
}

TEST_F(TextFile, ReadFileBytesReadsTheWholeFile)
{
    const QByteArray content("\0\x01\xFFtext\r\n", 9);
    QByteArray bytes("stale");
    ReadFileBytes(write("bytes.bin", content), bytes);
    EXPECT_EQ(bytes, content);
}

TEST_F(TextFile, ReadTextFileLinesDecodesUtf8)
{
    QStringList lines;
    ReadTextFileLines(write("u.txt", kBom + "\xC3\xA9t\xC3\xA9 \r\n\r\nx"), lines, false);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("été "), QString(), QStringLiteral("x")}));
    ReadTextFileLines(path("u.txt"), lines, true);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("été "), QStringLiteral("x")}));
}

TEST_F(TextFile, ReadPathListFileAppendsPaths)
{
    QList<TPath> paths{TPath(QStringLiteral("C:\\first"))};
    ReadPathListFile(write("paths.txt", " /usr/lib/vst \r\n\r\n/opt/\xC3\xA9\r\n"), paths);
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[1].toSystemPath(), QStringLiteral("/usr/lib/vst"));
    EXPECT_EQ(paths[2].toSystemPath(), QStringLiteral("/opt/é"));
}

TEST_F(TextFile, WriteTextLinesSizesAndMarks)
{
    struct TCase
    {
        const char* name;
        QList<QByteArray> lines;
        QByteArray expected;
    };
    const std::vector<TCase> cases = {
        {"ASCII", {"abc"}, "abc\r\n"},
        {"two lines", {"a", ""}, "a\r\n\r\n"},
        {"empty list", {}, "\r\n"},
        {"UTF-8 gets a mark", {"\xC3\xA9"}, kBom + "\xC3\xA9\r\n"},
        {"a mark given is not doubled", {kBom + "\xC3\xA9"}, kBom + "\xC3\xA9\r\n"},
        {"a high byte in a later line", {"a", "\xFF"}, kBom + "a\r\n\xFF\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("out/written.txt");
        WriteTextLines(file, c.lines);
        EXPECT_EQ(read(file), c.expected);
    }
    // What was written reads back.
    QList<QByteArray> lines;
    WriteTextLines(path("round.txt"), {"x y", "\xC3\xA9", "z"});
    ReadTextLines(path("round.txt"), lines, false, false);
    EXPECT_EQ(lines, (QList<QByteArray>{"x y", "\xC3\xA9", "z"}));
}

TEST_F(TextFile, WritersRaiseOrReportFailure)
{
    const QString blocker = write("blocker", "x");
    const QString file = blocker + QStringLiteral("/sub/file.txt");
    EXPECT_THROW(WriteTextLines(file, {"a"}), TException);
    EXPECT_THROW(WriteTextFileLines(file, {QStringLiteral("a")}), TException);
    EXPECT_FALSE(WriteTextFile(file, QStringLiteral("a")));
    EXPECT_FALSE(WriteStreamLines(file, {QStringLiteral("a")}));
    EXPECT_FALSE(WriteNameListFile(file, {QStringLiteral("a")}));
    EXPECT_EQ(read(blocker), QByteArray("x"));
}

TEST_F(TextFile, StringWritersAndTheirForms)
{
    const QStringList lines{QStringLiteral("één"), QString(), QStringLiteral("b")};
    WriteTextFileLines(path("a.txt"), lines);
    EXPECT_EQ(read(path("a.txt")), QByteArray("\xC3\xA9\xC3\xA9n\r\n\r\nb\r\n"));
    WriteTextFileLines(path("b.txt"), {});
    EXPECT_EQ(read(path("b.txt")), QByteArray("\r\n"));

    EXPECT_TRUE(WriteStreamLines(path("c.txt"), lines));
    EXPECT_EQ(read(path("c.txt")), kBom + "\xC3\xA9\xC3\xA9n\r\n\r\nb\r\n");
    EXPECT_EQ(ReadStreamLines(path("c.txt")), lines);

    EXPECT_TRUE(WriteNameListFile(path("KeywordsOrder.txt"), {QStringLiteral("fade"), QStringLiteral("gain")}));
    EXPECT_EQ(read(path("KeywordsOrder.txt")), QByteArray("fade\r\ngain\r\n"));
    EXPECT_EQ(ReadStreamLines(path("KeywordsOrder.txt")), (QStringList{QStringLiteral("fade"), QStringLiteral("gain")}));

    // CRs go, each LF becomes CR LF; the old content is replaced.
    EXPECT_TRUE(WriteTextFile(path("c.txt"), QStringLiteral("x\r\ny\nz")));
    EXPECT_EQ(read(path("c.txt")), kBom + "x\r\ny\r\nz");
    EXPECT_EQ(ReadTextFile(path("c.txt")), QStringLiteral("x\r\ny\r\nz"));
}

TEST_F(TextFile, StreamAndRawLineEnds)
{
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        QStringList stream;
        QStringList raw;
    };
    const std::vector<TCase> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"LF with an empty line", "a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"CR only", "a\rb", {"a", "b"}, {"a\rb"}},
        {"marked", kBom + "x\n", {"x"}, {"x"}},
        {"empty", "", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write("s.txt", c.bytes);
        EXPECT_EQ(ReadStreamLines(file), c.stream);
        // Raw lines are cut at LF only; CR and LF go from both ends.
        EXPECT_EQ(ReadRawLines(file), c.raw);
    }
}

TEST_F(TextFile, ReadTextFileDropsEveryLeadingMark)
{
    EXPECT_EQ(ReadTextFile(write("m.txt", kBom + kBom + "\xC3\xA9" + kBom)), QStringLiteral("é\uFEFF"));
}

TEST(TrimCharacterSet, BothForms)
{
    struct TCase
    {
        const char* text;
        const char* set;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        {"  a b \t", " \t", "a b"},
        {"\r\nline\r\n", "\r\n", "line"},
        {" \t ", " \t", ""},
        {"", " ", ""},
        {"xax", "y", "xax"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text(c.text);
        const auto [start, length] = TrimCharacterSet(text.constData(), text.size(), c.set);
        EXPECT_EQ(QByteArray(start, length), QByteArray(c.expected));
        EXPECT_GE(start, text.constData());

        const QString wide = QString::fromLatin1(c.text);
        const QString set = QString::fromLatin1(c.set);
        const auto [wideStart, wideLength] = TrimCharacterSet(QStringView(wide).utf16(), wide.size(), QStringView(set).utf16());
        EXPECT_EQ(QString::fromUtf16(wideStart, wideLength), QString::fromLatin1(c.expected));
    }
}
