#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"

#include "lib.qtx/source/actions/ribbon/ribbon_state.h"
#include "tests/lib.qtx/source/ribbon/ribbon_fixtures.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// A ribbon stand-in: folded or not, with a backstage that may be shown.
class TFakeRibbon : public QWidget, public IRibbonState
{
public:
    bool isFolded() const override { return folded; }
    bool isBackstageShown() const override { return backstageShown; }
    void hideBackstage() override
    {
        backstageShown = false;
        ++backstageHides;
    }
    bool hasSectionAt(int index) const override { return index >= 0 && index < sections; }

    bool folded = false;
    bool backstageShown = false;
    int backstageHides = 0;
    int sections = 100;
};

class TFakeBackstage : public IRibbonBackstage
{
public:
    bool isShownDocked() const override { return visible && dimensionValue > 0; }
    bool isVisibleView() const override { return visible; }
    int dimension() const override { return dimensionValue; }
    bool isTopLevelView() const override { return dimensionValue == 0; }
    void hideView() override { visible = false; }
    void toggleShowHide() override { visible = !visible; }
    void dockToFirstDimension() override { dimensionValue = 1; }

    bool visible = false;
    int dimensionValue = 1;
};

class TLayoutRequestCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
    int count = 0;
};

void PressLeft(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(widget->mapToGlobal(QPoint(2, 2))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

} // namespace

TEST(RibbonTabBar, TabSizesAndShrinking)
{
    // Tabs of one natural width w; the limit is the bar's right edge.
    const struct {
        const char* name;
        int tabs;
        int overflow;  // of the visible tabs' total over the limit
        std::vector<int> hidden;
        int shrink;
    } cases[] = {
        {"ten tabs fit", 10, -50, {}, 0},
        {"ten tabs 100 over shrink by 10", 10, 100, {}, 10},
        {"an overflow of 7 over ten tabs shrinks none", 10, 7, {}, 0},
        {"hidden tabs do not count", 10, 100, {2, 5}, 12},
    };
    for (const auto& c : cases) {
        TFixedRibbonStyle style;
        TFakeRibbon ribbon;
        auto* bar = new TRibbonTabBar(&ribbon);
        for (int i = 0; i < c.tabs; ++i)
            bar->addTab(QIcon(), QStringLiteral("T"), 0);
        for (int index : c.hidden)
            bar->tabAt(index)->hide();
        const int natural = bar->tabAt(0)->sizeHint().width();
        const int visible = c.tabs - int(c.hidden.size());
        const int limit = natural * visible - c.overflow;
        bar->setGeometry(0, 0, limit + 1, 24);
        bar->layoutTabs();
        const int expectedWidth = natural - c.shrink;
        int x = 1;
        for (int i = 0; i < c.tabs; ++i) {
            TRibbonTab* tab = bar->tabAt(i);
            if (tab->isHidden()) {
                EXPECT_TRUE(tab->geometry().isEmpty()) << c.name << " tab " << i;
                continue;
            }
            EXPECT_EQ(tab->geometry(), QRect(x, 0, expectedWidth, 25)) << c.name << " tab " << i;
            x += expectedWidth;
        }
    }
}

TEST(RibbonTabBar, ButtonsFromTheRight)
{
    TFixedRibbonStyle style;
    TFakeRibbon ribbon;
    auto* bar = new TRibbonTabBar(&ribbon);
    bar->setGeometry(0, 0, 600, 24);
    QAction fold(QStringLiteral("Fold"));
    QAction help(QStringLiteral("Help"));
    bar->addActionButton(&fold);
    bar->addActionButton(&help);
    ASSERT_EQ(bar->actionButtons().size(), 2);
    QWidget* first = bar->actionButtons().at(0);
    QWidget* second = bar->actionButtons().at(1);
    EXPECT_EQ(first->geometry().right(), 599);
    EXPECT_EQ(second->geometry().right(), first->x() - 1);
    EXPECT_EQ(first->height(), 24 - 1);
    EXPECT_EQ(fold.iconText(), QStringLiteral("Fold"));

    help.setVisible(false);
    EXPECT_TRUE(second->isHidden());
    bar->removeAction(&fold);
    ASSERT_EQ(bar->actionButtons().size(), 1);
    EXPECT_EQ(bar->actionButtons().at(0), second);
}

TEST(RibbonTabBar, CurrentTab)
{
    TFixedRibbonStyle style;
    TFakeRibbon ribbon;
    auto* bar = new TRibbonTabBar(&ribbon);
    QSignalSpy changed(bar, &TRibbonTabBar::signalCurrentChanged);
    bar->addTab(QIcon(), QStringLiteral("Edit"), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    bar->addTab(QIcon(), QStringLiteral("View"), 0);
    bar->addTab(QIcon(), QStringLiteral("Process"), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_TRUE(bar->tabAt(0)->isCurrent());

    for (int index : {-1, 3}) {
        bar->setCurrentIndex(index, true);
        EXPECT_EQ(bar->currentIndex(), 0) << index;
    }
    bar->setCurrentIndex(0, false);
    EXPECT_EQ(changed.count(), 1);
    bar->setCurrentIndex(0, true);
    EXPECT_EQ(changed.count(), 2);

    // Folded, choosing the current tab again signals again (the pop-up opens).
    ribbon.folded = true;
    bar->setCurrentIndex(0, false);
    EXPECT_EQ(changed.count(), 3);
}

TEST(RibbonTabBar, SwitchToNeighbourSkipsHiddenTabs)
{
    TFixedRibbonStyle style;
    TFakeRibbon ribbon;
    auto* bar = new TRibbonTabBar(&ribbon);
    for (const char* title : {"A", "B", "C", "D"})
        bar->addTab(QIcon(), QString::fromLatin1(title), 0);
    bar->tabAt(1)->hide();
    const struct {
        int from;
        bool next;
        int expected;
    } cases[] = {{0, true, 2}, {2, false, 0}, {3, true, 3}, {0, false, 0}, {2, true, 3}};
    for (const auto& c : cases) {
        bar->setCurrentIndex(c.from, true);
        bar->_SwitchToPrevNextTab(c.next);
        EXPECT_EQ(bar->currentIndex(), c.expected) << c.from << (c.next ? " next" : " previous");
    }
}

TEST(RibbonTabBar, PressingTabs)
{
    TFixedRibbonStyle style;
    TFakeRibbon ribbon;
    auto* bar = new TRibbonTabBar(&ribbon);
    bar->addTab(QIcon(), QStringLiteral("A"), 0);
    bar->addTab(QIcon(), QStringLiteral("B"), 0);
    TRibbonTab* current = bar->tabAt(0);
    QSignalSpy pressed(current, &TRibbonTab::signalPressedTab);

    PressLeft(current);  // expanded, current: nothing
    EXPECT_EQ(pressed.count(), 0);
    ribbon.folded = true;
    PressLeft(current);  // folded, pop-up not shown: again
    EXPECT_EQ(pressed.count(), 1);
    current->setPopupShown(true);
    PressLeft(current);
    EXPECT_EQ(pressed.count(), 1);

    ribbon.folded = false;
    ribbon.backstageShown = true;
    QSignalSpy second(bar->tabAt(1), &TRibbonTab::signalPressedTab);
    PressLeft(bar->tabAt(1));
    EXPECT_EQ(second.count(), 1);
    EXPECT_EQ(ribbon.backstageHides, 1);
    EXPECT_EQ(bar->currentIndex(), 1);

    // A tab without a section is not activated.
    bar->setCurrentIndex(0, true);
    ribbon.sections = 1;
    PressLeft(bar->tabAt(1));
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST(RibbonTab, TextAndContextWidths)
{
    TFixedRibbonStyle style;
    TFakeRibbon ribbon;
    auto* bar = new TRibbonTabBar(&ribbon);
    bar->addTab(QIcon(), QStringLiteral("Edit"), 0);
    TRibbonTab* tab = bar->tabAt(0);
    EXPECT_EQ(tab->text(), QStringLiteral("EDIT"));
    const QFontMetrics metrics = tab->fontMetrics();
    const int padding = 6 + 2 + 2 * metrics.horizontalAdvance(QLatin1Char('X'));
    const auto textWidth = [&](const QString& text) {
        return metrics.boundingRect(0, 0, 2000 - 8, 2000, 0, text).width();
    };
    EXPECT_EQ(tab->sizeHint(), QSize(textWidth(QStringLiteral("EDIT")) + padding, 25));

    tab->setContextTitle(QStringLiteral("Montage Clip Tools"));
    tab->updateLabel();
    EXPECT_EQ(tab->sizeHint().width(), textWidth(QStringLiteral("Montage Clip Tools")) + padding);

    // The same title again posts no relayout of the bar.
    TLayoutRequestCounter counter;
    bar->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.count = 0;
    tab->setText(QStringLiteral("Edit"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 0);
    tab->setText(QStringLiteral("Edit All"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 1);
}

TEST(RibbonTab, ContextHeaderLinks)
{
    TFakeRibbon ribbon;
    auto* bar = new TRibbonTabBar(&ribbon);
    bar->addTab(QIcon(), QStringLiteral("Clip"), 0);
    TRibbonTab* tab = bar->tabAt(0);
    tab->setContextId(7);
    tab->setContextTitle(QStringLiteral("Clip Tools"));
    {
        TContextHeader header(tab);
        EXPECT_EQ(tab->contextHeader(), &header);
        EXPECT_EQ(header.contextId, 7);
        EXPECT_EQ(header.title, QStringLiteral("Clip Tools"));
        tab->setContextId(9);
        EXPECT_EQ(header.contextId, 9);
    }
    EXPECT_EQ(tab->contextHeader(), nullptr);
}

TEST(RibbonMainButton, SizeAndBackstage)
{
    TFixedRibbonStyle style;
    QWidget ribbon;
    TRibbonMainButton button(&ribbon);
    QAction open(QStringLiteral("File"));
    button.setDefaultAction(&open);
    QToolButton plain;
    plain.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    plain.setDefaultAction(&open);
    EXPECT_EQ(button.sizeHint(), QSize(plain.sizeHint().width() + 28, 24));

    TFakeBackstage backstage;
    button.setBackstageView(&backstage);
    open.trigger();
    EXPECT_TRUE(backstage.visible);
    open.trigger();
    EXPECT_FALSE(backstage.visible);

    TRibbonMainButton unbound(&ribbon);
    unbound.setBackstageView(&backstage);  // no default action: not bound
    EXPECT_EQ(unbound.backstage(), nullptr);
}
