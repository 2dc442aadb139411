#include "foundation/text/text_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SplitToByteArrays, SplitsAtAnySeparator)
{
    const struct
    {
        std::string text;
        const char* separators;
        bool trim;
        bool keepEmpty;
        QList<QByteArray> parts;
    } cases[] = {
        {"a;;b", ";", false, false, {"a", "b"}},
        {"a;;b", ";", false, true, {"a", "", "b"}},
        {" a | b ", "|", true, false, {"a", "b"}},
        {" a | b ", "|", false, false, {" a ", " b "}},
        {"\ta\t|  |b", "|", true, false, {"a", "b"}},
        {"\ta\t|  |b", "|", true, true, {"a", "", "b"}},
        {"a,b;c", ",;", false, false, {"a", "b", "c"}},
        {"a;", ";", false, true, {"a", ""}},
        {"a;", ";", false, false, {"a"}},
        {";a", ";", false, true, {"", "a"}},
        {";;;", ";", false, false, {}},
        {";;;", ";", false, true, {"", "", "", ""}},
        {"", ";", false, true, {}},
        {"abc", ";", false, false, {"abc"}},
        {std::string("x\0y\0\0", 5), "", false, false, {"x", "y"}},
        {std::string("x\0 \0z\0\0", 7), "", true, false, {"x", "z"}},
        {std::string("x\0 \0z\0\0", 7), "", true, true, {"x", "", "z"}},
        {std::string("\0\0", 2), "", false, true, {}},
        {std::string("x\0y\0\0", 5), nullptr, false, false, {"x", "y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitToByteArrays(c.text.c_str(), c.separators, c.trim, c.keepEmpty), c.parts)
            << QByteArray(c.text.data(), qsizetype(c.text.size())).toHex().constData() << " trim " << c.trim
            << " keepEmpty " << c.keepEmpty;
    }
}

TEST(SplitToByteArrays, NullTextGivesNothing)
{
    EXPECT_TRUE(SplitToByteArrays(nullptr, ";", false, true).isEmpty());
    EXPECT_TRUE(SplitToByteArrays(nullptr, "", false, true).isEmpty());
}

} // namespace
