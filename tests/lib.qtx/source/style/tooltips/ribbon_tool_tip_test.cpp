#include "lib.qtx/source/style/tooltips/ribbon_tool_tip.h"

#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

namespace {

class TRibbonTipTestPanel : public ARibbonPanel
{
public:
    using ARibbonPanel::ARibbonPanel;
    int panelKind() const override { return ColumnFlow; }
    bool isFolded() const override { return false; }
    QString title() const override { return QStringLiteral("Panel"); }
    int titleWidth() const override { return 40; }
};

// A ribbon section holding one panel with one tool button.
class RibbonToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetToolTipLatency(700);
        section.setGeometry(50, 50, 400, 90);
        panel->setGeometry(10, 5, 200, 70);
        button->setGeometry(20, 10, 60, 40);
        section.show();
    }
    void TearDown() override
    {
        if (TRichToolTip* tip = TRichToolTip::current())
            tip->hideTipImmediately();
        QToolTip::hideText();
        SetToolTipLatency(700);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPoint overButton() const { return button->mapToGlobal(QPoint(5, 5)); }
    bool prepare() { return PrepareRichToolTip(overButton(), button); }
    static QString shownBody()
    {
        const TRichToolTip* tip = TRichToolTip::current();
        return tip ? tip->body() : QString();
    }

    ARibbonSection section{nullptr, QByteArrayLiteral("home"), QStringLiteral("Home")};
    TRibbonTipTestPanel* panel = new TRibbonTipTestPanel(&section);
    QToolButton* button = new QToolButton(panel);
};

TEST_F(RibbonToolTipTest, LatencyZeroHandlesEveryRequestAndShowsNothing)
{
    button->setText(QStringLiteral("Gain"));
    button->setWhatsThis(QStringLiteral("Raises the level."));
    SetToolTipLatency(0);
    EXPECT_TRUE(prepare());
    EXPECT_EQ(TRichToolTip::current(), nullptr);
    EXPECT_NE(QToolTip::text(), QStringLiteral("Gain"));
}

TEST_F(RibbonToolTipTest, ControlsOutsideTheRibbonAndTheContainersThemselves)
{
    QToolButton outside;
    outside.setText(QStringLiteral("Gain"));
    outside.setWhatsThis(QStringLiteral("Raises the level."));
    EXPECT_FALSE(PrepareRichToolTip(QPoint(10, 10), &outside)) << "the caller shows its own tool tip";
    EXPECT_TRUE(PrepareRichToolTip(overButton(), panel)) << "no tool tip for a panel";
    EXPECT_EQ(TRichToolTip::current(), nullptr);
}

TEST_F(RibbonToolTipTest, PlainButtonsWithoutHelpOrShortcut)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    button->setIcon(QIcon(picture));
    button->setToolTip(QStringLiteral("Normalize"));
    EXPECT_TRUE(prepare()) << "an icon-only button shows its tool tip";
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Normalize"));
    EXPECT_EQ(TRichToolTip::current(), nullptr);
    QToolTip::hideText();

    button->setText(QStringLiteral("Normalize"));
    EXPECT_FALSE(prepare()) << "a button with text and nothing more is left to the caller";
}

TEST_F(RibbonToolTipTest, LongHelpBecomesATellMeMoreLink)
{
    button->setText(QStringLiteral("Gain..."));
    const struct {
        qsizetype length;
        bool shownInBody;
    } cases[] = {{249, true}, {250, false}};
    for (const auto& c : cases) {
        const QString help(c.length, u'h');
        button->setWhatsThis(help);
        ASSERT_TRUE(prepare());
        ASSERT_NE(TRichToolTip::current(), nullptr);
        EXPECT_EQ(TRichToolTip::current()->title(), QStringLiteral("Gain")) << "no dots";
        EXPECT_EQ(shownBody().contains(help), c.shownInBody) << c.length;
        EXPECT_EQ(shownBody().contains(QLatin1String("_WhatsThis_")), !c.shownInBody) << c.length;
        TRichToolTip::current()->hideTipImmediately();
    }
}

TEST_F(RibbonToolTipTest, TheActionsShortcutGetsOneLine)
{
    QAction action(QStringLiteral("Save"));
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action.setWhatsThis(QStringLiteral("Saves the file."));
    button->setDefaultAction(&action);
    ASSERT_TRUE(prepare());
    const QString nbsp3(3, QChar(0x00A0));
    const QString line = QStringLiteral("Shortcut:") + nbsp3 + QStringLiteral("<b>")
        + QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText) + QStringLiteral("</b>");
    EXPECT_TRUE(shownBody().contains(QStringLiteral("Saves the file.<br><br>") + line)) << shownBody().toStdString();
    TRichToolTip::current()->hideTipImmediately();

    action.setWhatsThis(QStringLiteral("Saves the file. Shortcut: see the menu"));
    ASSERT_TRUE(prepare());
    EXPECT_EQ(shownBody().count(QLatin1String("Shortcut:")), 1);
}

TEST_F(RibbonToolTipTest, TheTipOpensBelowTheSection)
{
    button->setText(QStringLiteral("Gain"));
    button->setWhatsThis(QStringLiteral("Raises the level."));
    const TRibbonToolTipRequest request{overButton(), button, false, true};
    const QPoint pos = RibbonToolTipPosition(request, button);
    EXPECT_EQ(pos.x(), button->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_EQ(pos.y(), section.mapToGlobal(QPoint(0, static_cast<QWidget&>(section).height())).y() + 2);

    // Without a panel around it the tip sits at the cursor.
    auto* loose = new QToolButton(&section);
    const TRibbonToolTipRequest looseRequest{QPoint(70, 70), loose, false, true};
    EXPECT_EQ(RibbonToolTipPosition(looseRequest, loose), QPoint(72, 91));
}

TEST_F(RibbonToolTipTest, ExpandingWithoutARichToolTipDoesNothing)
{
    button->setText(QStringLiteral("Gain"));
    button->setWhatsThis(QStringLiteral("Raises the level."));
    ExpandRichToolTip(overButton(), button);
    EXPECT_EQ(TRichToolTip::current(), nullptr);

    ASSERT_TRUE(prepare());
    TRichToolTip* tip = TRichToolTip::current();
    ASSERT_NE(tip, nullptr);
    ExpandRichToolTip(overButton(), button);
    EXPECT_EQ(TRichToolTip::current(), tip) << "expanding updates the tip in place";
}

} // namespace
