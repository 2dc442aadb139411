#include "lib.qtx/source/widgets/style_text_utilities.h"

#include <gtest/gtest.h>

#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

namespace {

TEST(TwoLineLabels, SplitAtTheSpaceNearestTheMiddle)
{
    const struct
    {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"Metadata Analysis", "Metadata", "Analysis"},
        {"Normalize", "Normalize", ""},
        {"a b", "a b", ""}, // the search window is empty
        {" leading", " leading", ""},
        {"Add Silence Here", "Add Silence", "Here"},
        {"Go To Marker", "Go To", "Marker"},
    };
    for (const auto& c : cases) {
        QString first = "x";
        QString second = "x";
        SplitTextInTwoLines(QString::fromLatin1(c.text), &first, &second);
        EXPECT_EQ(first, QString::fromLatin1(c.first)) << c.text;
        EXPECT_EQ(second, QString::fromLatin1(c.second)) << c.text;
    }
    QString only;
    SplitTextInTwoLines("Metadata Analysis", &only, nullptr);
    EXPECT_EQ(only, "Metadata");
}

TEST(ColorGroups, DisabledWinsOverActive)
{
    const struct
    {
        QStyle::State state;
        QPalette::ColorGroup group;
    } cases[] = {
        {QStyle::State_Active, QPalette::Disabled},
        {QStyle::State_Enabled | QStyle::State_Active, QPalette::Active},
        {QStyle::State_Enabled, QPalette::Inactive},
    };
    for (const auto& c : cases) {
        QStyleOption option;
        option.state = c.state;
        EXPECT_EQ(ColorGroupForOption(&option), c.group) << int(c.state);
    }
    EXPECT_EQ(ColorGroupForOption(nullptr), QPalette::Active);
}

class TToolWindow : public QWidget
{
    Q_OBJECT
};

TEST(ToolWindows, FoundAmongParentsUpToTheWindow)
{
    TToolWindow tool;
    QWidget inner(&tool);
    QWidget leaf(&inner);
    EXPECT_TRUE(IsInToolWindow(&leaf));
    QWidget plain;
    QWidget child(&plain);
    EXPECT_FALSE(IsInToolWindow(&child));
    // A separate window inside stops the search.
    QWidget popup(&inner, Qt::Window);
    QWidget popupChild(&popup);
    EXPECT_FALSE(IsInToolWindow(&popupChild));
}

} // namespace

#include "style_text_utilities_test.moc"
