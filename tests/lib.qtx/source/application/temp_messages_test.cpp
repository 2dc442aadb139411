#include "lib.qtx/source/application/temp_messages.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace {

TEST(TempMessages, PopupRequestsPerKind)
{
    struct TCase
    {
        ETempMessage kind;
        const char* icon;
        const char* text;
        int display;
    };
    const TCase cases[] = {
        {ETempMessage::Activated, "check 16", "Option is <b>activated</b>", 600},
        {ETempMessage::Deactivated, "cancel 16", "Option is <b>deactivated</b>", 600},
        {ETempMessage::Success, "check 16", "<b>Done</b>", 600},
        {ETempMessage::Information, "info 16", "<b>Saved <i>x</i></b>", 0},
        {ETempMessage::Warning, "warning 16", "<b>Saved <i>x</i></b>", 0},
    };
    for (const TCase& c : cases) {
        const TToolTipRequest spec = TempMessageSpec(c.kind, QStringLiteral("Saved <i>x</i>"), 0);
        EXPECT_EQ(spec.text, QStringLiteral("<img src='%1'/> %2").arg(c.icon, c.text));
        EXPECT_EQ(spec.valueA, c.display);
        EXPECT_EQ(spec.placement, 1);
        EXPECT_EQ(spec.look, 1);
        EXPECT_EQ(spec.valueB, 300);
        EXPECT_TRUE(spec.flagA);
        EXPECT_FALSE(spec.positionValid) << "placed at the mouse cursor";
    }
    EXPECT_EQ(TempMessageSpec(ETempMessage::Warning, "w", 2000).valueA, 2000);
}

TEST(TempMessages, ActionFeedbackSitsAtTheGivenCorner)
{
    const TToolTipRequest spec = TempActionMessageSpec(QStringLiteral("Cut"), QPoint(640, 480));
    EXPECT_EQ(spec.text, "Cut");
    EXPECT_TRUE(spec.positionValid);
    EXPECT_EQ(spec.position, QPoint(640, 480));
    EXPECT_EQ(spec.placement, 2);
    EXPECT_EQ(spec.valueA, 1500);
    ShowTempActionMessage(QStringLiteral("Cut"), nullptr); // no central widget: nothing
}

} // namespace
