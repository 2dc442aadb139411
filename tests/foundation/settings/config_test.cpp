#include "foundation/settings/config.h"

#include "foundation/archives/archive_key.h"
#include "foundation/system/exception.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

QByteArray Serialized(TConfig& config)
{
    return config.serialize();
}

void Parse(TConfig& config, const QByteArray& text)
{
    config.parse(text.constData(), text.size());
}

// Names of the children of a section, sections marked with a trailing "/".
QList<QByteArray> ChildNames(const TConfigKey& section)
{
    QList<QByteArray> names;
    for (const TConfigKey* k = section.children->head(); k; k = TFlexList<TConfigKey>::next(k))
        names.append(k->isSection() ? k->name + '/' : k->name);
    return names;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// --- text form ---

TEST(ConfigText, RootWithValueAndBareKeyWritesFiveLines)
{
    TConfig config("Root", 0);
    config.writeText("1", "a");
    config.addKey("b");
    EXPECT_EQ(Serialized(config), QByteArray("Root\r\n{\r\n\ta=1\r\n\tb\r\n}\r\n"));
}

TEST(ConfigText, NestedTreeRoundTripsThroughTheText)
{
    TConfig config("PlugIns", 0);
    config.openSection(TArchiveKey("Plugin", 1));
    config.writeString(QStringLiteral("Réverb"), "Name8");
    config.writeInt(-42, "Count");
    config.openSection("Inner");
    config.writeBool(true, "On");
    config.leaveSection();
    config.leaveSection();
    config.writeInt64(int64_t(1) << 40, "Big");
    config.addKey("bare");

    const QByteArray text = Serialized(config);
    EXPECT_EQ(text, QByteArray("PlugIns\r\n{\r\n"
                               "\tPlugin1\r\n\t{\r\n"
                               "\t\tName8=R\xC3\xA9verb\r\n\t\tCount=-42\r\n"
                               "\t\tInner\r\n\t\t{\r\n\t\t\tOn=1\r\n\t\t}\r\n"
                               "\t}\r\n"
                               "\tBig=1099511627776\r\n\tbare\r\n"
                               "}\r\n"));

    TConfig copy("other", 0);
    Parse(copy, text);
    EXPECT_EQ(copy.root().name, QByteArray("PlugIns"));
    EXPECT_TRUE(copy == config);
    EXPECT_EQ(Serialized(copy), text);
    ASSERT_TRUE(copy.enterSection(TArchiveKey("Plugin", 1)));
    EXPECT_EQ(copy.readString("Name8"), QStringLiteral("Réverb"));
    EXPECT_EQ(copy.readInt(0, "Count"), -42);
    ASSERT_TRUE(copy.enterSection("Inner"));
    EXPECT_TRUE(copy.readBool(false, "On"));
}

TEST(ConfigText, EmptySectionsAreNeitherWrittenNorKeptOnLoad)
{
    TConfig config("R", 0);
    config.openSection("Empty");
    config.leaveSection();
    config.writeInt(1, "v");
    EXPECT_EQ(Serialized(config), QByteArray("R\r\n{\r\n\tv=1\r\n}\r\n"));
    EXPECT_EQ(ChildNames(config.root()), QList<QByteArray>{"v"});

    Parse(config, "R\r\n{\r\n\tEmpty\r\n\t{\r\n\t}\r\n\tv=1\r\n}\r\n");
    EXPECT_EQ(ChildNames(config.root()), QList<QByteArray>{"v"});
}

TEST(ConfigText, LineRulesOfTheReader)
{
    struct TCase
    {
        const char* name;
        QByteArray text;
        QList<QByteArray> rootChildren;
    };
    const std::vector<TCase> cases = {
        {"blank lines between a header and its brace", "R\r\n{\r\nS\r\n\r\n   \r\n{\r\nx=1\r\n}\r\n}\r\n", {"S/"}},
        {"LF lines", "R\n{\n\ta=1\n\tb\n}\n", {"a", "b"}},
        {"CR-only lines", "R\r{\r\ta=1\r\tb\r}\r", {"a", "b"}},
        {"no final line end", "R\r\n{\r\n\ta=1\r\n\tb", {"a", "b"}},
        {"a NUL ends the text", QByteArray("R\r\n{\r\n\ta=1\r\n\0\tb\r\n}\r\n", 21), {"a"}},
        {"a leading '=' makes a bare name", "R\r\n{\r\n\t=x\r\n}\r\n", {"=x"}},
        {"same name as value and section", "R\n{\nS=1\nS\n{\nx=1\n}\n}\n", {"S", "S/"}},
        {"a repeated value key keeps the last value", "R\n{\na=1\na=2\n}\n", {"a"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConfig config("old", 0);
        Parse(config, c.text);
        EXPECT_EQ(config.root().name, QByteArray("R"));
        EXPECT_EQ(ChildNames(config.root()), c.rootChildren);
    }
    TConfig config("old", 0);
    Parse(config, "R\n{\na=1\na=2\n}\n");
    EXPECT_EQ(config.readInt(0, "a"), 2);
}

TEST(ConfigText, BlanksAroundTheEqualsSignStay)
{
    TConfig config("R", 0);
    Parse(config, "R\r\n{\r\n\tname = value \r\n}\r\n");
    ASSERT_EQ(config.root().children->count(), 1);
    const TConfigKey* key = config.root().children->head();
    EXPECT_EQ(key->name, QByteArray("name "));
    EXPECT_EQ(key->value, QByteArray(" value"));
}

TEST(ConfigText, DuplicateSectionsStayApartOnlyWithTheFlag)
{
    const QByteArray text = "Markers\r\n{\r\n"
                            "\tMarker\r\n\t{\r\n\t\tPos=1\r\n\t}\r\n"
                            "\tMarker\r\n\t{\r\n\t\tName8=b\r\n\t}\r\n"
                            "}\r\n";
    TConfig merged("Markers", 0);
    Parse(merged, text);
    EXPECT_EQ(ChildNames(merged.root()), QList<QByteArray>{"Marker/"});
    EXPECT_EQ(ChildNames(*merged.root().children->head()), (QList<QByteArray>{"Pos", "Name8"}));

    TConfig apart("Markers", TConfig::kConfigDuplicateSections);
    Parse(apart, text);
    EXPECT_EQ(ChildNames(apart.root()), (QList<QByteArray>{"Marker/", "Marker/"}));
    EXPECT_EQ(Serialized(apart), text);
}

TEST(ConfigText, LineBreaksAndNulNeverReachTheFile)
{
    TConfig config("R", 0);
    config.writeBytes(QByteArray("one\r\ntwo\rthree\nfour\0five", 24), "text");
    config.writeText("kept", "after");
    config.openSection("Sec\ntion");
    config.writeInt(1, "x");
    const QByteArray text = Serialized(config);
    EXPECT_EQ(text, QByteArray("R\r\n{\r\n\ttext=one  two three four five\r\n\tafter=kept\r\n"
                               "\tSec tion\r\n\t{\r\n\t\tx=1\r\n\t}\r\n}\r\n"));

    TConfig back("R", 0);
    Parse(back, text);
    EXPECT_EQ(back.readText("", "after"), QByteArray("kept"));
    EXPECT_NE(back.enterSection("Sec tion"), nullptr);
}

// --- damaged input ---

TEST(ConfigDamage, DamagedTextsLoadWhatTheyHoldAndNothingElse)
{
    struct TCase
    {
        const char* name;
        QByteArray text;
        QByteArray expected; // the text form of what was kept
    };
    QByteArray deep = "R\n{\n";
    for (int i = 0; i < 500; ++i)
        deep += "S\n{\nv=1\n";
    const std::vector<TCase> cases = {
        {"empty", "", "R\r\n{\r\n}\r\n"},
        {"only blanks", " \r\n\t\r\n", "R\r\n{\r\n}\r\n"},
        {"missing closing braces", "R\n{\nS\n{\nx=1\n", "R\r\n{\r\n\tS\r\n\t{\r\n\t\tx=1\r\n\t}\r\n}\r\n"},
        {"truncated in a header", "R\n{\nS\n{\nx=1\n}\nT", "R\r\n{\r\n\tS\r\n\t{\r\n\t\tx=1\r\n\t}\r\n\tT\r\n}\r\n"},
        {"extra closing braces at the top", "R\n{\na=1\n}\n}\n}\nb=2\n", "R\r\n{\r\n\ta=1\r\n\tb=2\r\n}\r\n"},
        {"extra braces after the root's end",
         "R\n{\nS\n{\nx=1\n}\ny=2\n}\n}\nz=3\n",
         "R\r\n{\r\n\tS\r\n\t{\r\n\t\tx=1\r\n\t}\r\n\ty=2\r\n\tz=3\r\n}\r\n"},
        {"opening braces alone", "{\n{\n{\n", "{\r\n{\r\n\t{\r\n}\r\n"},
        {"garbage bytes", QByteArray("\xFF\xFE\x01=\x02\r\r\n{\x7F}", 11), QByteArray("R\r\n{\r\n\t\xFF\xFE\x01=\x02\r\n\t{\x7F}\r\n}\r\n", 23)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConfig config("R", 0);
        config.writeInt(9, "stale");
        Parse(config, c.text);
        EXPECT_EQ(Serialized(config), c.expected);
    }

    SCOPED_TRACE("deep nesting");
    TConfig config("R", 0);
    Parse(config, deep);
    EXPECT_EQ(config.currentKey(), &config.root());
    int depth = 1;
    while (config.enterSection("S"))
        ++depth;
    EXPECT_LE(depth, TConfig::kMaxLoadDepth);
    EXPECT_GE(depth, TConfig::kMaxLoadDepth / 2);
}

TEST(ConfigDamage, RandomBytesNeverCrashTheParser)
{
    uint32_t seed = 12345;
    const char alphabet[] = "ab=\r\n{}\t \0\xFF";
    for (int round = 0; round < 200; ++round) {
        QByteArray text;
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        TConfig config("R", 0);
        Parse(config, text);
        EXPECT_EQ(config.currentKey(), &config.root());
        // What was read writes as text again without a line break or NUL inside an entry.
        const QByteArray form = Serialized(config);
        EXPECT_FALSE(form.contains('\0')) << round;
        EXPECT_TRUE(form.endsWith("}\r\n")) << round;
    }
}

TEST(ConfigDamage, NullDataLeavesTheTree)
{
    TConfig config("R", 0);
    config.writeInt(1, "a");
    config.parse(nullptr, 10);
    EXPECT_EQ(config.readInt(0, "a"), 1);
}

// --- values ---

TEST(ConfigValues, RealsReadBackBitForBit)
{
    const std::vector<float> floats = {0.0f, -0.0f, 1.5f, -3.25e-38f, std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(), 0.1f};
    for (float value : floats) {
        TConfig config("R", 0);
        config.writeFloat(value, "f");
        TConfig back("R", 0);
        const QByteArray text = Serialized(config);
        Parse(back, text);
        EXPECT_EQ(std::bit_cast<uint32_t>(back.readFloat(7.0f, "f")), std::bit_cast<uint32_t>(value)) << value;
        EXPECT_EQ(back.readText("", "f").left(1), QByteArray("f"));
    }
    const std::vector<double> doubles = {0.0, -0.0, 1.0 / 3.0, -1e300, std::numeric_limits<double>::denorm_min()};
    for (double value : doubles) {
        TConfig config("R", 0);
        config.writeDouble(value, "d");
        TConfig back("R", 0);
        const QByteArray text = Serialized(config);
        Parse(back, text);
        EXPECT_EQ(std::bit_cast<uint64_t>(back.readDouble(7.0, "d")), std::bit_cast<uint64_t>(value)) << value;
    }
}

TEST(ConfigValues, RealsFromTextAndDefaults)
{
    TConfig config("R", 0);
    Parse(config, "R\n{\nplain=2.5\nexp=-1e3x\nword=abc\nbadcode=f!!\n}\n");
    EXPECT_DOUBLE_EQ(config.readDouble(0.0, "plain"), 2.5);
    EXPECT_FLOAT_EQ(config.readFloat(0.0f, "plain"), 2.5f);
    EXPECT_DOUBLE_EQ(config.readDouble(0.0, "exp"), -1000.0);
    EXPECT_DOUBLE_EQ(config.readDouble(4.0, "word"), 0.0);
    // An absent key gives the default through two decimals.
    EXPECT_DOUBLE_EQ(config.readDouble(1.236, "absent"), 1.24);
    EXPECT_FLOAT_EQ(config.readFloat(-0.004f, "absent"), 0.0f);
    // A damaged printable code is not a number either.
    EXPECT_DOUBLE_EQ(config.readDouble(5.0, "badcode"), 0.0);
    // Both printable forms read as either type.
    config.writeDouble(0.5, "d");
    config.writeFloat(0.25f, "f");
    EXPECT_FLOAT_EQ(config.readFloat(0.0f, "d"), 0.5f);
    EXPECT_DOUBLE_EQ(config.readDouble(0.0, "f"), 0.25);
}

TEST(ConfigValues, IntegersAndBooleans)
{
    struct TCase
    {
        const char* value;
        int32_t asInt;
        int64_t asInt64;
        bool asBool;
    };
    const std::vector<TCase> cases = {
        {"12", 12, 12, true},
        {"  -7xyz", -7, -7, true},
        {"+3", 3, 3, true},
        {"0", 0, 0, false},
        {"abc", 0, 0, false},
        {"", 0, 0, false},
        {"4294967295", 2147483647, 4294967295LL, true},
        {"-9999999999", -2147483647 - 1, -9999999999LL, true},
        {"99999999999999999999", 2147483647, std::numeric_limits<int64_t>::max(), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        TConfig config("R", 0);
        config.writeText(c.value, "k");
        EXPECT_EQ(config.readInt(5, "k"), c.asInt);
        EXPECT_EQ(config.readInt64("k"), c.asInt64);
        EXPECT_EQ(config.readBool(true, "k"), c.asBool);
    }
    TConfig config("R", 0);
    EXPECT_EQ(config.readInt(5, "absent"), 5);
    EXPECT_EQ(config.readInt64("absent"), 0);
    EXPECT_TRUE(config.readBool(true, "absent"));
    config.writeUInt(4000000000u, "u");
    EXPECT_EQ(config.readText("", "u"), QByteArray("4000000000"));
    config.writeBool(false, "b");
    EXPECT_EQ(config.readText("", "b"), QByteArray("0"));
}

TEST(ConfigValues, TextsAndStrings)
{
    TConfig config("R", 0);
    config.writeString(QStringLiteral("Ä\u0000tail"), "s");
    EXPECT_EQ(config.readText("", "s"), QByteArray("\xC3\x84"));
    EXPECT_EQ(config.readString("s"), QStringLiteral("Ä"));
    EXPECT_EQ(config.readString("absent"), QString());
    EXPECT_EQ(config.readText("dflt", "absent"), QByteArray("dflt"));
    EXPECT_EQ(config.readRaw("raw", "absent"), QByteArray("raw"));

    // Marker files read "Name8" and fall back to "Name".
    config.writeText("old", "Name");
    EXPECT_EQ(config.readStringOrFallback("Name8", "Name"), QStringLiteral("old"));
    config.writeText("", "Name8");
    EXPECT_EQ(config.readStringOrFallback("Name8", "Name"), QString());
    EXPECT_EQ(config.readStringOrFallback("x", "y"), QString());

    EXPECT_EQ(config.root().children->head()->nameAsString(), QStringLiteral("s"));
}

TEST(ConfigValues, KeysWithExtraValues)
{
    TConfig config("lru", 0);
    for (int i = 0; i < 3; ++i)
        config.writeInt(i * 10, TArchiveKey("id", i));
    EXPECT_EQ(ChildNames(config.root()), (QList<QByteArray>{"id", "id1", "id2"}));
    EXPECT_EQ(config.readInt(-1, TArchiveKey("id", 2)), 20);
    EXPECT_TRUE(config.hasKey(TArchiveKey("id", 1)));
    EXPECT_FALSE(config.hasKey(TArchiveKey("id", 3)));
    // Only the first length bytes of the name count.
    EXPECT_EQ(config.readInt(-1, TArchiveKey("idXYZ", 2, 1)), 10);
}

TEST(ConfigValues, BinaryDataRoundTripsAndSizes)
{
    for (int size : {1, 2, 3, 59, 60, 61, 121, 500}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 37 + 5);
        TConfig config("R", 0);
        config.writeData(data.constData(), size, "bin");
        TConfig back("R", 0);
        const QByteArray text = Serialized(config);
        Parse(back, text);
        EXPECT_EQ(back.dataSize("bin"), size);
        QByteArray out(size + 4, '\x55');
        EXPECT_EQ(back.readData(out.data(), size + 4, "bin"), size);
        EXPECT_EQ(out.left(size), data);
        // A smaller buffer takes what fits.
        QByteArray small(size / 2, '\0');
        EXPECT_EQ(back.readData(small.data(), int32_t(small.size()), "bin"), size / 2);
        EXPECT_EQ(small, data.left(size / 2));
    }
}

TEST(ConfigValues, WritingNoDataRemovesTheKey)
{
    TConfig config("R", 0);
    const char bytes[] = {1, 2, 3};
    config.writeData(bytes, 3, "bin");
    EXPECT_EQ(config.dataSize("bin"), 3);
    config.writeData(bytes, 0, "bin");
    EXPECT_FALSE(config.hasKey("bin"));
    EXPECT_EQ(config.dataSize("bin"), 0);
    config.writeData(nullptr, 3, "absent"); // nothing to remove
    EXPECT_FALSE(config.hasKey("absent"));
}

TEST(ConfigValues, OlderHexadecimalData)
{
    struct TCase
    {
        const char* value;
        int32_t size;
        QByteArray expected; // of the 4-byte buffer
        int32_t produced;
    };
    const std::vector<TCase> cases = {
        {"0A 1b", 2, QByteArray("\x0A\x1B\0\0", 4), 2},
        {"0A1", 1, QByteArray("\x0A\0\0\0", 4), 1},
        {" \t0a\t FF 10 20 30", 7, QByteArray("\x0A\xFF\x10\x20", 4), 4},
        {"0AzZ11", 3, QByteArray("\x0A\0\0\0", 4), 1},
        {"", 0, QByteArray(4, '\0'), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        TConfig config("R", 0);
        config.writeText(c.value, "h");
        EXPECT_EQ(config.dataSize("h"), c.size);
        QByteArray buffer(4, '\x55');
        EXPECT_EQ(config.readData(buffer.data(), 4, "h"), c.produced);
        EXPECT_EQ(buffer, c.expected);
    }
    TConfig config("R", 0);
    QByteArray buffer(4, '\x55');
    EXPECT_EQ(config.readData(buffer.data(), 4, "absent"), 0);
    EXPECT_EQ(buffer, QByteArray(4, '\0'));
}

// --- navigation and structure ---

TEST(ConfigStructure, PathsOpenNestedSectionsFromAnywhere)
{
    TConfig config("R", 0);
    config.openSection("Elsewhere");
    TConfigKey* b = config.openSection("/A/B", true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, QByteArray("B"));
    EXPECT_EQ(b->parent->name, QByteArray("A"));
    EXPECT_EQ(b->parent->parent, &config.root());
    EXPECT_EQ(config.currentKey(), b);

    // Again from inside: the same sections, nothing new.
    config.writeInt(1, "x");
    EXPECT_EQ(config.openSection("/ A / B ", true), b);
    EXPECT_EQ(ChildNames(config.root()), (QList<QByteArray>{"Elsewhere/", "A/"}));

    // Relative path, extra value on the last component.
    config.setCurrentKey(b->parent);
    TConfigKey* c = config.openSection(TArchiveKey("B/C", 4), true);
    EXPECT_EQ(c->name, QByteArray("C4"));
    EXPECT_EQ(c->parent, b);

    // Without path handling the slash is part of the name.
    config.setCurrentKey(nullptr);
    EXPECT_EQ(config.openSection("x/y")->name, QByteArray("x/y"));
}

TEST(ConfigStructure, EnterLeaveAndHasKey)
{
    TConfig config("R", 0);
    config.openSection("S");
    config.leaveSection();
    config.writeInt(1, "v");
    EXPECT_EQ(config.enterSection("missing"), nullptr);
    EXPECT_EQ(config.currentKey(), &config.root());
    EXPECT_EQ(config.enterSection("v"), nullptr); // a value key is no section
    EXPECT_TRUE(config.hasKey("S"));
    EXPECT_TRUE(config.hasKey("v"));
    ASSERT_NE(config.enterSection("S"), nullptr);
    EXPECT_FALSE(config.hasKey("v"));
    config.leaveSection();
    config.leaveSection(); // at the root: stays
    EXPECT_EQ(config.currentKey(), &config.root());
}

TEST(ConfigStructure, RemovingTheCurrentKeyOrItsAncestorMovesUp)
{
    TConfig config("R", 0);
    TConfigKey* a = config.openSection("A");
    TConfigKey* b = config.openSection("B");
    config.writeInt(1, "x");
    config.removeKey(b);
    EXPECT_EQ(config.currentKey(), a);

    config.openSection("B");
    config.openSection("C");
    config.removeKey(a);
    EXPECT_EQ(config.currentKey(), &config.root());
    EXPECT_TRUE(config.root().children->isEmpty());

    config.removeKey(&config.root()); // the root stays
    config.writeInt(2, "y");
    EXPECT_EQ(config.readInt(0, "y"), 2);
}

TEST(ConfigStructure, PruneAndClear)
{
    TConfig config("R", 0);
    config.openSection("Keep");
    config.writeInt(1, "x");
    config.openSection("EmptyInside");
    config.openSection("Deeper");
    config.setCurrentKey(nullptr);
    config.openSection("Empty");
    config.setCurrentKey(nullptr);
    config.pruneEmptySections();
    EXPECT_EQ(ChildNames(config.root()), QList<QByteArray>{"Keep/"});
    EXPECT_EQ(ChildNames(*config.root().children->head()), QList<QByteArray>{"x"});

    config.openSection("Keep");
    config.clear();
    EXPECT_EQ(config.currentKey(), &config.root());
    EXPECT_TRUE(config.root().children->isEmpty());
}

TEST(ConfigStructure, SortedInsertion)
{
    struct TCase
    {
        uint32_t flags;
        QList<QByteArray> expected;
    };
    const std::vector<TCase> cases = {
        {0, {"b", "Z/", "a", "S/"}},
        {TConfig::kConfigSorted, {"S/", "Z/", "a", "b"}},
        {TConfig::kConfigSectionsFirst, {"S/", "Z/", "a", "b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.flags);
        TConfig config("R", c.flags);
        config.writeInt(1, "b");
        config.openSection("Z");
        config.writeInt(1, "z");
        config.leaveSection();
        config.writeInt(1, "a");
        config.openSection("S");
        config.writeInt(1, "s");
        config.leaveSection();
        EXPECT_EQ(ChildNames(config.root()), c.expected);
    }
    // Sections first even where the name would sort them last.
    TConfig config("R", TConfig::kConfigSectionsFirst);
    config.writeInt(1, "a");
    config.openSection("z");
    config.writeInt(1, "x");
    config.leaveSection();
    EXPECT_EQ(ChildNames(config.root()), (QList<QByteArray>{"z/", "a"}));

    // Comparing trees does not disturb the sorting of later insertions.
    TConfig other = config;
    EXPECT_TRUE(other == config);
    config.writeInt(1, "0");
    EXPECT_EQ(ChildNames(config.root()), (QList<QByteArray>{"z/", "0", "a"}));
}

TEST(ConfigStructure, IteratorWalksTheCurrentSection)
{
    TConfig config("R", 0);
    for (const char* name : {"a", "b", "c"})
        config.writeInt(1, name);
    TConfigIterator iterator(config);
    QList<QByteArray> seen;
    while (TConfigKey* key = iterator.next()) {
        seen.append(key->name);
        config.removeKey(key); // the walk survives removal of the key it gave
    }
    EXPECT_EQ(seen, (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(iterator.next(), nullptr);

    TConfigIterator empty(config);
    EXPECT_EQ(empty.next(), nullptr);
}

TEST(ConfigStructure, CopiesAreDeepAndCompareByContent)
{
    TConfig config("R", TConfig::kConfigSorted);
    config.openSection("S");
    config.writeInt(1, "x");
    config.leaveSection();
    config.writeText("v", "k");

    TConfig copy(config);
    EXPECT_TRUE(copy == config);
    EXPECT_EQ(copy.flags(), config.flags());
    EXPECT_EQ(copy.currentKey(), &copy.root());
    ASSERT_NE(copy.enterSection("S"), nullptr);
    EXPECT_EQ(copy.currentKey()->owner, &copy);
    EXPECT_EQ(copy.currentKey()->parent, &copy.root());
    copy.writeInt(2, "x");
    EXPECT_FALSE(copy == config);
    EXPECT_EQ(config.root().children->head()->children->head()->value, QByteArray("1"));

    TConfig assigned("other", 0);
    assigned = config;
    EXPECT_TRUE(assigned == config);
    assigned = assigned; // self-assignment keeps the tree
    EXPECT_TRUE(assigned == config);

    // Root names count, except with flag 0x40 on the outermost comparison.
    TConfig renamed(config);
    renamed.root().name = "Other";
    EXPECT_FALSE(renamed == config);
    EXPECT_EQ(renamed.root().obj_compare(config.root(), 0x40), 0);
    // A section sorts before a value key of the same name.
    TConfigKey section(nullptr, "n", nullptr, true);
    TConfigKey value(nullptr, "n", nullptr, false);
    EXPECT_EQ(section.obj_compare(value, 0), -1);
    EXPECT_EQ(value.obj_compare(section, 0), 1);
}

// --- files ---

class ConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousHook = ErrorHook();
        SetErrorHook(&ConfigFile::Record);
        Reported().clear();
    }
    void TearDown() override { SetErrorHook(m_previousHook); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static std::vector<TException>& Reported()
    {
        static std::vector<TException> reported;
        return reported;
    }
    static void Record(const TException& exception, bool) { Reported().push_back(exception); }

    QTemporaryDir m_dir;
    TErrorHook m_previousHook = nullptr;
};

TEST_F(ConfigFile, SaveCreatesTheFolderAndLoadReadsItBack)
{
    const QString file = path("new/folder/lru_plugins.txt");
    {
        TConfig config("lru", 0);
        config.openSection("Effects");
        config.writeText("abc", TArchiveKey("id", 0));
        EXPECT_TRUE(config.save(file, true));
    }
    EXPECT_EQ(ReadFile(file), QByteArray("lru\r\n{\r\n\tEffects\r\n\t{\r\n\t\tid=abc\r\n\t}\r\n}\r\n"));
    TConfig loaded("unused", file, false, 0);
    EXPECT_EQ(loaded.root().name, QByteArray("lru"));
    ASSERT_NE(loaded.enterSection("Effects"), nullptr);
    EXPECT_EQ(loaded.readText("", "id"), QByteArray("abc"));
    EXPECT_TRUE(Reported().empty());
}

TEST_F(ConfigFile, SaveOverAReadOnlyFileSucceeds)
{
    const QString file = path("ro.txt");
    WriteFile(file, "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    TConfig config("R", 0);
    config.writeInt(1, "a");
    EXPECT_TRUE(config.save(file, true));
    EXPECT_EQ(ReadFile(file), QByteArray("R\r\n{\r\n\ta=1\r\n}\r\n"));
}

TEST_F(ConfigFile, SaveOnDestroyWritesTheTree)
{
    const QString file = path("auto.txt");
    {
        TConfig config("Auto", file, true, 0);
        EXPECT_TRUE(config.root().children->isEmpty());
        config.writeInt(3, "n");
    }
    TConfig loaded("x", file, false, 0);
    EXPECT_EQ(loaded.readInt(0, "n"), 3);
    EXPECT_EQ(loaded.filePath(), file);
}

TEST_F(ConfigFile, MissingFileGivesAnEmptyTreeOrTheSilentException)
{
    const QString missing = path("missing.txt");
    TConfig empty("Name", missing, false, 0);
    EXPECT_EQ(empty.root().name, QByteArray("Name"));
    EXPECT_TRUE(empty.root().children->isEmpty());

    try {
        TConfig strict("Name", missing, false, TConfig::kConfigThrowOnLoadFailure);
        FAIL() << "no exception";
    } catch (const TException& exception) {
        EXPECT_TRUE(exception.message.isEmpty());
    }
    // A folder in place of the file cannot be read either.
    EXPECT_THROW(TConfig("Name", m_dir.path(), false, TConfig::kConfigThrowOnLoadFailure), TException);

    // An empty file loads nothing but counts as loaded.
    const QString emptyFile = path("empty.txt");
    WriteFile(emptyFile, "");
    EXPECT_NO_THROW(TConfig("Name", emptyFile, false, TConfig::kConfigThrowOnLoadFailure));
}

TEST_F(ConfigFile, FailedSaveRethrowsOrReportsTheMessage)
{
    // A file where the folder should be: the folder cannot be made.
    const QString blocker = path("blocker");
    WriteFile(blocker, "x");
    const QString file = blocker + QStringLiteral("/sub/config.txt");
    TConfig config("R", 0);
    config.writeInt(1, "a");

    EXPECT_THROW(config.save(file, true), TException);
    EXPECT_TRUE(Reported().empty());

    EXPECT_FALSE(config.save(file, false));
    ASSERT_EQ(Reported().size(), 1u);
    EXPECT_TRUE(Reported()[0].message.startsWith(
        QStringLiteral("An error has occurred. The configuration file could not be written successfully.")));
    EXPECT_TRUE(Reported()[0].message.endsWith(QStringLiteral("\n\n\"") + QDir::fromNativeSeparators(file) + u'"'));

    // The destructor reports the same way and does not throw.
    Reported().clear();
    {
        TConfig autosave("R", file, true, 0);
    }
    EXPECT_EQ(Reported().size(), 1u);
    EXPECT_FALSE(config.save(QString(), true)); // an empty path writes nothing
}
