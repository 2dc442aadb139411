#include "foundation/numbers/level_ticks.h"

#include <cmath>
#include <vector>

namespace {

using TTable = std::vector<LevelTickEntry>;

double Gain(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

// Minus infinity ("oo", written as -100 dB) becomes the gain 0.
TTable AsGains(const TTable& decibels)
{
    TTable gains;
    gains.reserve(decibels.size());
    for (const LevelTickEntry& entry : decibels)
        gains.push_back({entry.label, entry.label == QLatin1String("oo") ? 0.0 : Gain(entry.value), entry.emphasis});
    return gains;
}

TTable Ticks(std::initializer_list<std::pair<const char*, double>> ticks)
{
    TTable table;
    table.reserve(ticks.size());
    for (const auto& [label, value] : ticks)
        table.push_back({QString::fromLatin1(label), value, 0});
    return table;
}

TTable FineDecibels()
{
    TTable table = Ticks({{"60", -60}, {"50", -50}, {" ", -45}, {"40", -40}, {" ", -35}, {"30", -30}, {"24", -24}});
    const auto unlabelled = [&table](int from, int to) {
        for (int db = from; db <= to; ++db)
            table.push_back({QStringLiteral(" "), double(db), 0});
    };
    unlabelled(-23, -19);
    table.push_back({QStringLiteral("18"), -18, 0});
    unlabelled(-17, -13);
    table.push_back({QStringLiteral("12"), -12, 0});
    unlabelled(-11, -7);
    table.push_back({QStringLiteral("6"), -6, 0});
    unlabelled(-5, -1);
    table.push_back({QStringLiteral("0"), 0, 1});
    unlabelled(1, 2);
    table.push_back({QStringLiteral("3"), 3, 0});
    return table;
}

TTable FineGains()
{
    TTable table = Ticks({{"60", -60}, {"50", -50}, {"40", -40}, {"30", -30}, {"24", -24}, {"18", -18},
                          {"12", -12}, {"6", -6}, {"0", 0}, {"3", 3}});
    for (LevelTickEntry& entry : table)
        entry.value = Gain(entry.value);
    table[8].emphasis = 1;
    return table;
}

struct TTables
{
    TTables()
    {
        decibels = Ticks({{"oo", -100}, {"72", -72}, {"48", -48}, {"36", -36}, {"24", -24}, {"18", -18},
                          {"12", -12}, {"6", -6}, {"0", 0}, {"6", 6}, {"12", 12}});
        gains = AsGains(decibels);
        fineDecibels = FineDecibels();
        fineGains = FineGains();
        shortDecibels = Ticks({{"oo", -100}, {"48", -48}, {"36", -36}, {"24", -24}, {"18", -18}, {"12", -12},
                               {"6", -6}, {"0", 0}, {"6", 6}});
        shortGains = AsGains(shortDecibels);
        oneToSeven = Ticks({{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}});
    }

    TTable decibels, gains, fineDecibels, fineGains, shortDecibels, shortGains, oneToSeven;
};

const TTables& Tables()
{
    static const TTables tables;
    return tables;
}

} // namespace

std::span<const LevelTickEntry> LevelTickTable(ELevelTickTable table)
{
    const TTables& t = Tables();
    switch (table) {
    case ELevelTickTable::Decibels: return t.decibels;
    case ELevelTickTable::Gains: return t.gains;
    case ELevelTickTable::FineDecibels: return t.fineDecibels;
    case ELevelTickTable::FineGains: return t.fineGains;
    case ELevelTickTable::ShortDecibels: return t.shortDecibels;
    case ELevelTickTable::ShortGains: return t.shortGains;
    case ELevelTickTable::OneToSeven: return t.oneToSeven;
    }
    return {};
}
