#pragma once

// The experience board: hand-entered key and value pairs kept in the
// settings group "experience_board", read at start; the spectrum displays
// take tuning overrides from it ("sar", "sr", "st", "sgm", "cqt-qscale",
// "cqt-atomhopfactor"). A user takes the board's value when the key is found
// and its own default otherwise.
// Written once at start on the main thread while the settings load, only
// read afterwards; no lock.

#include "foundation/settings/auto_setting.h"
#include "source/shared/inline_array.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct TExperiencePair
{
    QByteArray key;
    QString value;
};

using TExperienceBoard = TInlineArray<TExperiencePair, 3>;

// The process-wide board; empty until the settings group loads.
TExperienceBoard& ExperienceBoard();

template <typename T>
struct TExperienceValue
{
    T value{};
    bool found = false;
};

// The first pair whose key has exactly these bytes; found even when the
// value does not convert (the value is then 0). An empty key is never found.
TExperienceValue<int> ExperienceValueInt(const char* key);
TExperienceValue<double> ExperienceValueDouble(const char* key);

// A section of the settings file. Pair n is the key bytes under ("K", n) and
// the value under ("S", n): "K", "S", "K1", "S1", ... Loading stops at the
// first missing key and replaces the board.
class TAutoSetting_experience_board final : public TAutoSetting
{
public:
    TAutoSetting_experience_board();

    void read(TArchiveDeserializer& reader) override;
    void write(TArchiveSerializer& writer) override;
};
