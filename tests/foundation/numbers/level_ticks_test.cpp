#include "foundation/numbers/level_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TTick
{
    const char* label;
    double value;
    int emphasis = 0;
};

void ExpectTable(ELevelTickTable table, const std::vector<TTick>& expected)
{
    const std::span<const LevelTickEntry> entries = LevelTickTable(table);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].label, QString::fromLatin1(expected[i].label));
        EXPECT_NEAR(entries[i].value, expected[i].value, std::abs(expected[i].value) * 1e-12);
        EXPECT_EQ(entries[i].emphasis, expected[i].emphasis);
    }
}

double P(double exponent)
{
    return std::pow(10.0, exponent);
}

TEST(LevelTicks, DecibelAndGainTables)
{
    ExpectTable(ELevelTickTable::Decibels, {{"oo", -100}, {"72", -72}, {"48", -48}, {"36", -36}, {"24", -24},
                                            {"18", -18}, {"12", -12}, {"6", -6}, {"0", 0}, {"6", 6}, {"12", 12}});
    ExpectTable(ELevelTickTable::Gains, {{"oo", 0}, {"72", P(-3.6)}, {"48", P(-2.4)}, {"36", P(-1.8)},
                                         {"24", P(-1.2)}, {"18", P(-0.9)}, {"12", P(-0.6)}, {"6", P(-0.3)},
                                         {"0", 1}, {"6", P(0.3)}, {"12", P(0.6)}});
    ExpectTable(ELevelTickTable::FineGains, {{"60", P(-3)}, {"50", P(-2.5)}, {"40", P(-2)}, {"30", P(-1.5)},
                                             {"24", P(-1.2)}, {"18", P(-0.9)}, {"12", P(-0.6)}, {"6", P(-0.3)},
                                             {"0", 1, 1}, {"3", P(0.15)}});
    ExpectTable(ELevelTickTable::ShortDecibels, {{"oo", -100}, {"48", -48}, {"36", -36}, {"24", -24}, {"18", -18},
                                                 {"12", -12}, {"6", -6}, {"0", 0}, {"6", 6}});
    ExpectTable(ELevelTickTable::ShortGains, {{"oo", 0}, {"48", P(-2.4)}, {"36", P(-1.8)}, {"24", P(-1.2)},
                                              {"18", P(-0.9)}, {"12", P(-0.6)}, {"6", P(-0.3)}, {"0", 1},
                                              {"6", P(0.3)}});
    ExpectTable(ELevelTickTable::OneToSeven, {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}});
}

TEST(LevelTicks, FineDecibelScale)
{
    std::vector<TTick> expected = {{"60", -60}, {"50", -50}, {" ", -45}, {"40", -40}, {" ", -35}, {"30", -30},
                                   {"24", -24}};
    for (int db = -23; db <= 3; ++db) {
        const char* label = db == -18 ? "18" : db == -12 ? "12" : db == -6 ? "6" : db == 0 ? "0" : db == 3 ? "3" : " ";
        expected.push_back({label, double(db), db == 0 ? 1 : 0});
    }
    ASSERT_EQ(expected.size(), 34u);
    ExpectTable(ELevelTickTable::FineDecibels, expected);
}

} // namespace
