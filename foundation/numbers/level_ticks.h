#pragma once

// Tick marks and labels of the level-meter scales. Labels give the level
// without its sign ("6" stands for -6 dB and for +6 dB), "oo" stands for
// minus infinity and a single space marks an unlabelled tick.

#include <QtCore/QString>

#include <cstdint>
#include <span>

struct LevelTickEntry
{
    QString label;
    double value = 0.0;   // decibels or gain, by table
    int32_t emphasis = 0; // 1 for the emphasised tick
};

enum class ELevelTickTable
{
    Decibels,          // -100 ("oo") to +12 dB
    Gains,             // the ticks of Decibels as gains
    FineDecibels,      // -60 to +3 dB with unlabelled ticks, 0 dB emphasised
    FineGains,         // the labelled ticks of FineDecibels as gains
    ShortDecibels,     // -100 ("oo") to +6 dB
    ShortGains,        // the ticks of ShortDecibels as gains
    OneToSeven,        // "1" to "7"
};

std::span<const LevelTickEntry> LevelTickTable(ELevelTickTable table);
