#include "lib.qtx/source/widgets/color_triangle_dialog.h"
#include "lib.qtx/source/widgets/color_triangle.h"

#include "tests/support/modal_script.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

TColorTriangleDialog* AsColorTriangleDialog(QWidget* window)
{
    return qobject_cast<TColorTriangleDialog*>(window);
}

TEST(ColorTriangleDialogForm, BuildsTheNamedForm)
{
    TColorTriangleDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ColorTriangle"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Selection"));
    EXPECT_EQ(dialog.property("WhatsThisButton").toByteArray(), QByteArray("topRight"));
    EXPECT_EQ(dialog.findChild<QtColorTriangle*>(QStringLiteral("m_colorTriangle")), dialog.m_colorTriangle);
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("m_classic"))->text(), QStringLiteral("Classic..."));
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox")), dialog.m_buttonBox);
    EXPECT_EQ(dialog.findChild<QGridLayout*>(QStringLiteral("gridLayout"))->contentsMargins(), QMargins(0, 0, 0, 6));
    EXPECT_EQ(dialog.m_colorTriangle->sizePolicy().verticalStretch(), 1);
    EXPECT_EQ(dialog.m_copy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(dialog.m_paste->text(), QStringLiteral("Paste"));
    EXPECT_NE(dialog.qt_metacast("TColorTriangleDialog"), nullptr);
    EXPECT_NE(dialog.qt_metacast("Ui_ColorTriangle"), nullptr);
}

TEST(ColorTriangleDialogForm, CopyEnablesPasteHereAndInLaterDialogs)
{
    auto first = std::make_unique<TColorTriangleDialog>(nullptr);
    // Another test of this program may have copied already.
    EXPECT_EQ(first->m_paste->isEnabled(), QtColorTriangle::hasCopiedColor());
    first->m_colorTriangle->setColor(QColor(11, 22, 33));
    first->m_copy->click();
    EXPECT_TRUE(first->m_paste->isEnabled());
    first.reset();

    TColorTriangleDialog later(nullptr);
    EXPECT_TRUE(later.m_paste->isEnabled());
    later.m_colorTriangle->setColor(Qt::white);
    later.m_paste->click();
    EXPECT_EQ(later.m_colorTriangle->color(), QColor(11, 22, 33));
}

TEST(ChooseColorWithTriangleRun, AcceptAnswersWhetherTheColourChanged)
{
    struct TCase
    {
        const char* name;
        QColor set; // invalid: the user changes nothing
        bool changed;
        QColor result;
    };
    const QColor incoming(90, 100, 110);
    const TCase cases[] = {
        {"unchanged", QColor(), false, incoming},
        {"changed", QColor(1, 2, 3), true, QColor(1, 2, 3)},
    };
    for (const TCase& c : cases) {
        TModalScript script({[&c](QWidget* window) {
            TColorTriangleDialog* dialog = AsColorTriangleDialog(window);
            ASSERT_NE(dialog, nullptr);
            if (c.set.isValid())
                dialog->m_colorTriangle->setColor(c.set);
            dialog->accept();
        }});
        QColor color = incoming;
        EXPECT_EQ(ChooseColorWithTriangle(nullptr, color, {}), c.changed) << c.name;
        EXPECT_EQ(color, c.result) << c.name;
        EXPECT_EQ(script.texts, QStringList{QStringLiteral("Color Selection")}) << c.name;
    }
}

TEST(ChooseColorWithTriangleRun, CancelAfterDraggingGivesTheIncomingColourLast)
{
    const QColor incoming(90, 100, 110);
    TModalScript script({[](QWidget* window) {
        TColorTriangleDialog* dialog = AsColorTriangleDialog(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_colorTriangle->color(), QColor(90, 100, 110));
        dialog->m_colorTriangle->setColor(QColor(250, 0, 0));
        dialog->m_colorTriangle->setColor(QColor(0, 250, 0));
        dialog->reject();
    }});
    QList<QColor> live;
    QColor color = incoming;
    EXPECT_FALSE(ChooseColorWithTriangle(nullptr, color, [&live](const QColor& c) { live.append(c); }));
    EXPECT_EQ(color, incoming);
    ASSERT_GE(live.size(), 3);
    EXPECT_EQ(live[live.size() - 3], QColor(250, 0, 0));
    EXPECT_EQ(live[live.size() - 2], QColor(0, 250, 0));
    EXPECT_EQ(live.last(), incoming);
    EXPECT_EQ(script.unexpected, 0);
}

} // namespace
