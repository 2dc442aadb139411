#include "foundation/settings/experience_board.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/foundation/settings/auto_setting_lookup.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TFill = std::function<void(TArchiveSerializer&)>;

class ExperienceBoardTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        group = FindAutoSetting("experience_board");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->sortKey, 100);
        EXPECT_EQ(group->kind, 7);
    }
    void TearDown() override
    {
        if (group)
            load([](TArchiveSerializer&) {});
    }

    int mode() const { return GetParam(); }

    // A settings file whose "experience_board" section the callback fills.
    QByteArray settingsFile(const TFill& fill) const
    {
        TArchiveSerializer writer(mode(), "GlobalObjects");
        {
            TArchiveWriteSection section(writer, "experience_board");
            fill(writer);
        }
        return writer.data();
    }
    void load(const TFill& fill)
    {
        TArchiveDeserializer reader(mode(), settingsFile(fill), true, true);
        group->load(&reader);
    }
    QByteArray save()
    {
        TArchiveSerializer writer(mode(), "GlobalObjects");
        group->save(false, &writer);
        return writer.data();
    }

    static std::vector<std::pair<QByteArray, QString>> pairs()
    {
        std::vector<std::pair<QByteArray, QString>> result;
        for (const TExperiencePair& pair : ExperienceBoard())
            result.emplace_back(pair.key, pair.value);
        return result;
    }

    TAutoSetting* group = nullptr;
};

TEST_P(ExperienceBoardTest, LoadsPairsUpToTheFirstMissingKey)
{
    load([](TArchiveSerializer& w) {
        w.writeCString("sr", "K");
        w.writeString("12", "S");
        w.writeCString("st", TArchiveKey("K", 1));
        w.writeString("0.5", TArchiveKey("S", 1));
        w.writeCString("lost", TArchiveKey("K", 3)); // after the gap at 2
        w.writeString("1", TArchiveKey("S", 3));
    });
    EXPECT_EQ(pairs(), (std::vector<std::pair<QByteArray, QString>>{{"sr", "12"}, {"st", "0.5"}}));

    load([](TArchiveSerializer&) {});
    EXPECT_TRUE(pairs().empty());
}

TEST_P(ExperienceBoardTest, SavingWritesBackExactlyTheLoadedPairs)
{
    const std::vector<std::pair<QByteArray, QString>> stored = {
        {"sar", "3"}, {"sr", "4"}, {"sgm", "1.25"}, {"cqt-qscale", "0.75"}, {"cqt-atomhopfactor", "\u00e9"}};
    load([&](TArchiveSerializer& w) {
        for (qint32 n = 0; n < qint32(stored.size()); ++n) {
            w.writeCString(stored[size_t(n)].first, TArchiveKey("K", n));
            w.writeString(stored[size_t(n)].second, TArchiveKey("S", n));
        }
    });
    ASSERT_EQ(pairs(), stored); // more than the inline room of 3

    const QByteArray file = save();
    TArchiveDeserializer reader(mode(), file, true, true);
    TArchiveReadSection section(reader, "experience_board");
    ASSERT_TRUE(section.exists());
    for (qint32 n = 0; n < qint32(stored.size()); ++n) {
        EXPECT_EQ(reader.readCString("", TArchiveKey("K", n)), stored[size_t(n)].first);
        EXPECT_EQ(reader.readString({}, TArchiveKey("S", n)), stored[size_t(n)].second);
    }
    EXPECT_FALSE(reader.hasKey(TArchiveKey("K", qint32(stored.size()))));
}

TEST_P(ExperienceBoardTest, LooksUpTrimmedKeysAndConvertsValues)
{
    load([](TArchiveSerializer& w) {
        w.writeCString("  sr \t", "K");
        w.writeString(" 42 ", "S");
        w.writeCString("st", TArchiveKey("K", 1));
        w.writeString("0.125", TArchiveKey("S", 1));
        w.writeCString("sgm", TArchiveKey("K", 2));
        w.writeString("many", TArchiveKey("S", 2));
        w.writeCString("st", TArchiveKey("K", 3)); // a later duplicate is ignored
        w.writeString("9", TArchiveKey("S", 3));
    });
    struct TCase
    {
        const char* key;
        bool found;
        int intValue;
        double doubleValue;
    };
    const TCase cases[] = {
        {"sr", true, 42, 42.0},
        {"st", true, 0, 0.125},  // not an integer: found, value 0
        {"sgm", true, 0, 0.0},   // not a number at all
        {"s", false, 0, 0.0},    // a prefix is no match
        {"srr", false, 0, 0.0},
        {"SR", false, 0, 0.0},   // bytes compare exactly
        {"", false, 0, 0.0},
        {nullptr, false, 0, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        const TExperienceValue<int> i = ExperienceValueInt(c.key);
        const TExperienceValue<double> d = ExperienceValueDouble(c.key);
        EXPECT_EQ(i.found, c.found);
        EXPECT_EQ(d.found, c.found);
        EXPECT_EQ(i.value, c.intValue);
        EXPECT_DOUBLE_EQ(d.value, c.doubleValue);
    }
}

TEST_P(ExperienceBoardTest, AbsentKeyLeavesTheCallerItsDefault)
{
    load([](TArchiveSerializer&) {});
    double sigma = 2.5;
    if (const TExperienceValue<double> v = ExperienceValueDouble("sgm"); v.found)
        sigma = v.value;
    EXPECT_DOUBLE_EQ(sigma, 2.5);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndXml, ExperienceBoardTest, testing::Values(0, 1));

} // namespace
