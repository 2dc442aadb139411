#include "foundation/streams/memory_stream.h"

#include "foundation/system/exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Data in a heap block of exactly its size, so that a read past the end
// shows under the address sanitizer.
class TightBuffer
{
public:
    explicit TightBuffer(const std::string& bytes)
        : m_size(bytes.size())
        , m_data(new char[bytes.size() ? bytes.size() : 1])
    {
        std::memcpy(m_data.get(), bytes.data(), bytes.size());
    }
    explicit TightBuffer(const std::u16string& units)
        : TightBuffer(std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2))
    {
    }

    char* data() { return m_data.get(); }
    quint32 size() const { return quint32(m_size); }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_data;
};

std::string Taken(const TOutputMemoryStream& stream)
{
    return std::string(stream.begin, stream.position());
}

// ---------------------------------------------------------------------------
// Output stream

TEST(OutputMemoryStream, StartsWithoutBuffer)
{
    TOutputMemoryStream stream(100, 1);
    EXPECT_EQ(stream.begin, nullptr);
    EXPECT_EQ(stream.cursor, nullptr);
    EXPECT_EQ(stream.size, 0u);
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(stream.swapBytes, 0);
}

TEST(OutputMemoryStream, GrowsLinearlyByItsIncrement)
{
    struct Step
    {
        quint32 length;
        quint32 capacity;
    };
    const struct
    {
        quint32 growBy;
        std::vector<Step> steps;
    } cases[] = {
        {32, {{10, 32}, {40, 64}, {100, 150}}},
        {1, {{10, 32}, {22, 32}, {1, 64}}}, // an increment below 32 is raised to 32
        {1000, {{1, 1000}, {999, 1000}, {1, 2000}}},
    };
    for (const auto& c : cases) {
        TOutputMemoryStream stream(c.growBy, 1);
        quint32 written = 0;
        for (const Step& step : c.steps) {
            const std::string bytes(step.length, 'x');
            written += step.length;
            EXPECT_EQ(stream.write(bytes.data(), step.length), written);
            EXPECT_EQ(stream.size, step.capacity) << "growBy " << c.growBy << " after " << written;
        }
        EXPECT_EQ(Taken(stream), std::string(written, 'x'));
    }
}

TEST(OutputMemoryStream, KeepsContentsWhenGrowing)
{
    TOutputMemoryStream stream(32, 1);
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        const char byte = char(i);
        stream.write(&byte, 1);
        expected += byte;
    }
    EXPECT_EQ(Taken(stream), expected);
}

TEST(OutputMemoryStream, NullSourceWritesZeros)
{
    TOutputMemoryStream stream(32, 1);
    stream.write("ab", 2);
    EXPECT_EQ(stream.write(nullptr, 8), 10u);
    EXPECT_EQ(Taken(stream), std::string("ab") + std::string(8, '\0'));
}

TEST(OutputMemoryStream, ZeroLengthWriteChangesNothing)
{
    TOutputMemoryStream stream(32, 1);
    EXPECT_EQ(stream.write("abc", 0), 0u);
    EXPECT_EQ(stream.begin, nullptr);
}

TEST(OutputMemoryStream, PadsToAlignment)
{
    const struct
    {
        quint32 position;
        qint32 alignment;
        quint32 result;
    } cases[] = {
        {5, 4, 8}, {8, 4, 8}, {0, 4, 0}, {5, 0, 5}, {5, 1, 5}, {5, -4, 5}, {5, 16, 16}, {300, 512, 512},
    };
    for (const auto& c : cases) {
        TOutputMemoryStream stream(32, 1);
        stream.write(std::string(c.position, 'x').data(), c.position);
        EXPECT_EQ(stream.padTo(c.alignment), c.result) << c.position << " to " << c.alignment;
        EXPECT_EQ(Taken(stream), std::string(c.position, 'x') + std::string(c.result - c.position, '\0'));
    }
}

TEST(OutputMemoryStream, SeekBackPatchesInPlace)
{
    TOutputMemoryStream stream(32, 1);
    stream.write("size....data", 12);
    char* placeholder = stream.seek(4);
    EXPECT_EQ(placeholder, stream.begin + 4);
    stream.write("1234", 4);
    EXPECT_EQ(stream.position(), 8u);
    stream.seek(12);
    stream.write("!", 1);
    EXPECT_EQ(Taken(stream), "size1234data!");
}

TEST(OutputMemoryStream, OwnerTakesBufferWhenNotOwned)
{
    char* taken = nullptr;
    {
        TOutputMemoryStream stream(32, 0);
        stream.write("kept", 4);
        taken = stream.begin;
    }
    EXPECT_EQ(std::string(taken, 4), "kept");
    std::free(taken);
}

TEST(OutputMemoryStream, RefusesToPassFourGigabytes)
{
    TOutputMemoryStream stream(32, 1);
    stream.write("abcd", 4);
    char* const buffer = stream.begin;
    stream.seek(0xFFFFFFF0u);
    try {
        stream.write("0123456789abcdefXYZ", 19);
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_EQ(e.message, "Out of memory");
        EXPECT_EQ(e.code, 0);
    }
    // The stream keeps its buffer and its data.
    EXPECT_EQ(stream.begin, buffer);
    EXPECT_EQ(stream.size, 32u);
    stream.seek(4);
    EXPECT_EQ(Taken(stream), "abcd");
}

TEST(MemoryStream, ShrinkToFitCutsBufferToPosition)
{
    TOutputMemoryStream stream(1000, 1);
    stream.write("abcdef", 6);
    stream.shrinkToFit();
    EXPECT_EQ(stream.size, 6u);
    EXPECT_EQ(stream.position(), 6u);
    EXPECT_EQ(Taken(stream), "abcdef");
    stream.write("g", 1);
    EXPECT_EQ(Taken(stream), "abcdefg");

    TOutputMemoryStream empty(1000, 1);
    empty.write("abc", 3);
    empty.seek(0);
    empty.shrinkToFit();
    EXPECT_EQ(empty.begin, nullptr);
    EXPECT_EQ(empty.size, 0u);
}

TEST(MemoryStream, AllocateOfZeroGivesNoBuffer)
{
    TOutputMemoryStream stream(32, 1);
    stream.allocate(0);
    EXPECT_EQ(stream.begin, nullptr);
    stream.allocate(64);
    ASSERT_NE(stream.begin, nullptr);
    EXPECT_EQ(stream.size, 64u);
    EXPECT_EQ(stream.position(), 0u);
    stream.write("abc", 3);
    EXPECT_EQ(stream.size, 64u);
    EXPECT_EQ(Taken(stream), "abc");
}

TEST(MemoryStream, RemoveBytesCutsBlockAndClampsToData)
{
    const struct
    {
        quint32 offset;
        quint32 count;
        std::string remaining;
        quint32 position;
    } cases[] = {
        {2, 3, "abfgh", 2},
        {0, 8, "", 0},
        {6, 100, "abcdef", 6}, // count past the end
        {100, 3, "abcdefgh", 8}, // offset past the end
        {3, 0, "abcdefgh", 3},
    };
    for (const auto& c : cases) {
        TightBuffer buffer(std::string("abcdefgh"));
        TInputMemoryStream stream(buffer.data(), buffer.size());
        stream.removeBytes(c.offset, c.count);
        EXPECT_EQ(std::string(stream.begin, stream.size), c.remaining) << c.offset << "+" << c.count;
        EXPECT_EQ(stream.position(), c.position);
    }
}

// ---------------------------------------------------------------------------
// Input stream: block reads

TEST(InputMemoryStream, ReadNeverPassesEndOfData)
{
    const struct
    {
        quint32 seekTo;
        quint32 length;
        std::string copied;
        quint32 position;
    } cases[] = {
        {0, 4, "abcd", 4},
        {0, 10, "abcdefghij", 10},
        {0, 11, "abcdefghij", 10},
        {6, 100, "ghij", 10},
        {0, 0xFFFFFFFFu, "abcdefghij", 10}, // a negative size seen as unsigned
        {0, 0x80000000u, "abcdefghij", 10},
        {10, 1, "", 10},
        {50, 4, "", 50}, // after a seek beyond the end
        {0xFFFFFFFFu, 0xFFFFFFFFu, "", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        TightBuffer buffer(std::string("abcdefghij"));
        TInputMemoryStream stream(buffer.data(), buffer.size());
        stream.seek(c.seekTo);
        std::string destination(16, '#');
        EXPECT_EQ(stream.read(destination.data(), c.length), c.position) << c.seekTo << "/" << c.length;
        EXPECT_EQ(destination.substr(0, c.copied.size()), c.copied);
        EXPECT_EQ(destination.substr(c.copied.size()), std::string(16 - c.copied.size(), '#'));
    }
}

TEST(InputMemoryStream, EmptyStreamReadsNothing)
{
    TInputMemoryStream stream(nullptr, 0);
    char byte = 'x';
    EXPECT_EQ(stream.read(&byte, 1), 0u);
    EXPECT_EQ(byte, 'x');
    QByteArray line("old");
    bool atEnd = false;
    stream.readLine(line, 10, &atEnd);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(stream.peekStringLength(), 0);
    EXPECT_TRUE(stream.readSplitString("|").isEmpty());
}

TEST(InputMemoryStream, AttachRestartsOnAnotherBuffer)
{
    TightBuffer first(std::string("abc"));
    TightBuffer second(std::string("xyz!"));
    TInputMemoryStream stream(first.data(), first.size());
    char bytes[4] = {};
    stream.read(bytes, 2);
    stream.attach(second.data(), second.size());
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(stream.read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "xyz!");
}

TEST(InputMemoryStream, AlignTo4SkipsToNextMultiple)
{
    const struct
    {
        quint32 from;
        quint32 to;
    } cases[] = {{0, 0}, {1, 4}, {6, 8}, {8, 8}, {11, 12}};
    TightBuffer buffer(std::string(16, 'x'));
    for (const auto& c : cases) {
        TInputMemoryStream stream(buffer.data(), buffer.size());
        stream.seek(c.from);
        EXPECT_EQ(stream.alignTo4(), c.to);
        EXPECT_EQ(stream.position(), c.to);
    }
}

// ---------------------------------------------------------------------------
// Input stream: 8-bit lines

struct LineStep
{
    std::string line;
    bool atEnd;
    quint32 position;
};

struct LineCase
{
    const char* name;
    std::string data;
    qint32 limit; // 0: the bytes that remain, as callers pass them
    std::vector<LineStep> steps;
};

class ReadLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ReadLine, SplitsAtEachKindOfLineEnd)
{
    const LineCase& c = GetParam();
    TightBuffer buffer(c.data);
    TInputMemoryStream stream(buffer.data(), buffer.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const qint32 limit = c.limit ? c.limit : qint32(stream.size - stream.position());
        QByteArray line("left over");
        bool atEnd = false;
        stream.readLine(line, limit, &atEnd);
        EXPECT_EQ(line.toStdString(), c.steps[i].line) << "line " << i;
        EXPECT_EQ(atEnd, c.steps[i].atEnd) << "line " << i;
        EXPECT_EQ(stream.position(), c.steps[i].position) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine,
    ::testing::Values(
        LineCase{"CrLf", std::string("ab\r\nc\0", 6), 0, {{"ab", false, 4}, {"c", true, 6}}},
        LineCase{"Cr", std::string("ab\rc\0", 5), 0, {{"ab", false, 3}, {"c", true, 5}}},
        LineCase{"Lf", std::string("ab\nc\0", 5), 0, {{"ab", false, 3}, {"c", true, 5}}},
        LineCase{"LfCrIsTwoEnds", std::string("a\n\rb\0", 5), 0, {{"a", false, 2}, {"", false, 3}, {"b", true, 5}}},
        LineCase{"EmptyLines", std::string("\r\n\n\0", 4), 0, {{"", false, 2}, {"", false, 3}, {"", true, 4}}},
        LineCase{"FinalNul", std::string("\0", 1), 0, {{"", true, 1}}},
        LineCase{"NoFinalLineEnd", std::string("ab\ncd", 5), 0, {{"ab", false, 3}, {"cd", true, 5}, {"", true, 5}}},
        LineCase{"CrAtVeryEnd", std::string("ab\r", 3), 0, {{"ab", false, 3}, {"", true, 3}}},
        LineCase{"LimitStopsMidLine", std::string("abcd\n", 5), 2, {{"ab", false, 2}, {"cd", false, 4}, {"", false, 5}}},
        LineCase{"LimitOfRemainingAtEnd", std::string("abc", 3), 0, {{"abc", true, 3}}},
        LineCase{"NegativeLimit", std::string("abc\n", 4), -5, {{"", false, 0}}},
        LineCase{"HugeLimit", std::string("ab\ncd", 5), 0x7FFFFFFF, {{"ab", false, 3}, {"cd", true, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputMemoryStream, ReadLineWithoutFlagPointer)
{
    TightBuffer buffer(std::string("ab\0", 3));
    TInputMemoryStream stream(buffer.data(), buffer.size());
    QByteArray line;
    stream.readLine(line, 3);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(stream.position(), 3u);
}

TEST(InputMemoryStream, ReadLineAfterSeekBeyondEnd)
{
    TightBuffer buffer(std::string("ab\n"));
    TInputMemoryStream stream(buffer.data(), buffer.size());
    stream.seek(100);
    QByteArray line("x");
    bool atEnd = false;
    stream.readLine(line, 1000, &atEnd);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(stream.position(), 100u);
}

// ---------------------------------------------------------------------------
// Input stream: UTF-16 lines

struct Utf16LineStep
{
    std::u16string line;
    bool atEnd;
    quint32 position;
};

struct Utf16LineCase
{
    const char* name;
    std::u16string data;
    qint32 limit; // 0: the bytes that remain
    std::vector<Utf16LineStep> steps;
};

class ReadUtf16Line : public ::testing::TestWithParam<Utf16LineCase>
{
};

TEST_P(ReadUtf16Line, SplitsAtEachLineEndUnit)
{
    const Utf16LineCase& c = GetParam();
    TightBuffer buffer(c.data);
    TInputMemoryStream stream(buffer.data(), buffer.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const qint32 limit = c.limit ? c.limit : qint32(stream.size - stream.position());
        QString line = QStringLiteral("left over");
        bool atEnd = false;
        stream.readUtf16Line(line, limit, &atEnd);
        EXPECT_EQ(line.toStdU16String(), c.steps[i].line) << "line " << i;
        EXPECT_EQ(atEnd, c.steps[i].atEnd) << "line " << i;
        EXPECT_EQ(stream.position(), c.steps[i].position) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUtf16Line,
    ::testing::Values(
        Utf16LineCase{"Lf", std::u16string(u"ab\nc\0", 5), 0, {{u"ab", false, 6}, {u"c", true, 10}}},
        Utf16LineCase{"CrLfIsTwoEnds", std::u16string(u"ab\r\nc\0", 6), 0,
                      {{u"ab", false, 6}, {u"", false, 8}, {u"c", true, 12}}},
        Utf16LineCase{"NonLatin", std::u16string(u"\u00e9\u20ac\n\0", 4), 0, {{u"\u00e9\u20ac", false, 6}, {u"", true, 8}}},
        Utf16LineCase{"NoFinalLineEnd", std::u16string(u"ab", 2), 0, {{u"ab", true, 4}, {u"", true, 4}}},
        Utf16LineCase{"LimitInBytes", std::u16string(u"abcd\n", 5), 5, {{u"ab", false, 4}, {u"cd", false, 8}}},
        Utf16LineCase{"LimitBelowOneUnit", std::u16string(u"ab\n", 3), 1, {{u"", false, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputMemoryStream, ReadUtf16LineIgnoresOddTrailingByte)
{
    TightBuffer buffer(std::string("a\0b", 3));
    TInputMemoryStream stream(buffer.data(), buffer.size());
    QString line;
    bool atEnd = false;
    stream.readUtf16Line(line, 3, &atEnd);
    EXPECT_EQ(line, QStringLiteral("a"));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(stream.position(), 2u);
}

// ---------------------------------------------------------------------------
// Input stream: strings

TEST(InputMemoryStream, ReadsNulTerminatedStrings)
{
    TightBuffer buffer(std::string("first\0\0second\0", 14));
    TInputMemoryStream stream(buffer.data(), buffer.size());
    EXPECT_EQ(stream.peekStringLength(), 5);
    EXPECT_EQ(stream.position(), 0u);
    char text[16];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(stream.readString(text), 6u);
    EXPECT_STREQ(text, "first");
    QByteArray bytes("x");
    stream.readString(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(stream.position(), 7u);
    EXPECT_EQ(stream.readString(bytes), 14u);
    EXPECT_EQ(bytes, "second");
}

TEST(InputMemoryStream, StringWithoutTerminatorEndsAtEndOfData)
{
    TightBuffer buffer(std::string("abc"));
    {
        TInputMemoryStream stream(buffer.data(), buffer.size());
        EXPECT_EQ(stream.peekStringLength(), 3);
        char text[4];
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(stream.readString(text), 3u);
        EXPECT_STREQ(text, "abc");
        EXPECT_EQ(stream.readString(text), 3u);
        EXPECT_STREQ(text, "");
    }
    {
        TInputMemoryStream stream(buffer.data(), buffer.size());
        QByteArray bytes;
        EXPECT_EQ(stream.readString(bytes), 3u);
        EXPECT_EQ(bytes, "abc");
        stream.seek(40);
        EXPECT_EQ(stream.readString(bytes), 40u);
        EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST(InputMemoryStream, ReadsUtf16Strings)
{
    const struct
    {
        const char* name;
        std::u16string data;
        qint64 length;
        quint32 position;
    } cases[] = {
        {"two units", std::u16string(u"ab\0z", 4), 2, 6},
        {"empty", std::u16string(u"\0z", 2), 0, 2},
        {"no terminator", std::u16string(u"abc", 3), 3, 6},
    };
    for (const auto& c : cases) {
        TightBuffer buffer(c.data);
        {
            TInputMemoryStream stream(buffer.data(), buffer.size());
            EXPECT_EQ(stream.peekUtf16StringLength(), c.length) << c.name;
            QString text = QStringLiteral("old");
            EXPECT_EQ(stream.readUtf16String(text), quint32(c.length)) << c.name;
            EXPECT_EQ(text.toStdU16String(), c.data.substr(0, size_t(c.length))) << c.name;
            EXPECT_EQ(stream.position(), c.position) << c.name;
        }
        {
            TInputMemoryStream stream(buffer.data(), buffer.size());
            char16_t units[8];
            std::fill(std::begin(units), std::end(units), u'#');
            EXPECT_EQ(stream.readUtf16String(units), c.position) << c.name;
            EXPECT_EQ(std::u16string(units), c.data.substr(0, size_t(c.length))) << c.name;
        }
    }
}

TEST(InputMemoryStream, Utf16StringAtOddPosition)
{
    // A byte stream may hold a UTF-16 string at any offset.
    std::string bytes("x");
    const char16_t units[] = u"\u20acb";
    bytes.append(reinterpret_cast<const char*>(units), sizeof units);
    TightBuffer buffer(bytes);
    TInputMemoryStream stream(buffer.data(), buffer.size());
    stream.seek(1);
    QString text;
    EXPECT_EQ(stream.readUtf16String(text), 2u);
    EXPECT_EQ(text, QString::fromUtf16(u"\u20acb"));
    EXPECT_EQ(stream.position(), 7u);
}

TEST(InputMemoryStream, ReadSplitStringKeepsEmptyParts)
{
    const struct
    {
        std::string data;
        const char* separators;
        QList<QByteArray> parts;
        quint32 position;
    } cases[] = {
        {std::string("3|a||b\0z", 8), "|", {"3", "a", "", "b"}, 7},
        {std::string("a|b|\0", 5), "|", {"a", "b", ""}, 5},
        {std::string("|\0", 2), "|", {"", ""}, 2},
        {std::string("\0", 1), "|", {}, 1},
        {std::string(" a ;b,c\0", 8), ";,", {" a ", "b", "c"}, 8},
        {std::string("a|b\0", 4), "", {"a|b"}, 4},
        {std::string("a|b", 3), "|", {"a", "b"}, 3}, // no terminator
    };
    for (const auto& c : cases) {
        TightBuffer buffer(c.data);
        TInputMemoryStream stream(buffer.data(), buffer.size());
        EXPECT_EQ(stream.readSplitString(c.separators), c.parts) << c.data;
        EXPECT_EQ(stream.position(), c.position) << c.data;
    }
}

} // namespace
