#pragma once

// EXPECT_SAME: EXPECT_EQ for texts, paths and lists of them, with readable
// failure messages. (A PrintTo for QString in one test file does not reach
// the printer that another file instantiated first, so the values are shown
// here instead.)

#include "foundation/paths/path.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace text_expect {

inline std::string Show(const QString& text)
{
    return '"' + text.toStdString() + '"';
}

inline std::string Show(QChar c)
{
    return Show(QString(c));
}

inline std::string Show(const TPath& path)
{
    return Show(path.text());
}

template <typename T>
std::string Show(const QList<T>& list)
{
    std::string out = "{";
    for (qsizetype i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + Show(list[i]);
    return out + "}";
}

template <typename T>
std::string Show(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename A, typename B>
testing::AssertionResult Same(const char* aText, const char* bText, const A& a, const B& b)
{
    if (a == b)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << aText << " is " << Show(a) << "\n" << bText << " is " << Show(b);
}

} // namespace text_expect

#define EXPECT_SAME(a, b) EXPECT_PRED_FORMAT2(::text_expect::Same, a, b)
