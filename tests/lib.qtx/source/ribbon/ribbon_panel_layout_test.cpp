#include "lib.qtx/source/actions/ribbon/ribbon_panel_layouts.h"

#include "lib.qtx/source/actions/ribbon/composite_menu.h"
#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_gallery.h"
#include "tests/lib.qtx/source/ribbon/ribbon_fixtures.h"
#include "tests/support/log_capture.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

namespace {


class TFixedWidget : public QWidget
{
public:
    explicit TFixedWidget(QSize hint) : hint(hint) {}
    QSize sizeHint() const override { return hint; }

private:
    QSize hint;
};

// One entry of a panel: a control of a fixed size, or a separator.
struct TEntry
{
    QSize size;  // invalid: a separator
};

const TEntry kSep{QSize()};

TEntry Box(int width, int height)
{
    return {QSize(width, height)};
}

// A panel of the given kind filled with the entries through its layout.
class TPanelFixture
{
public:
    TPanelFixture(int kind, const std::vector<TEntry>& entries, int titleWidth = 0)
        : panel(new TTestRibbonPanel(kind))
    {
        panel->titleRowWidth = titleWidth;
        layout = CreateRibbonPanelLayout(panel.get(), kind);
        for (const TEntry& entry : entries) {
            QAction* action = nullptr;
            if (!entry.size.isValid()) {
                action = new QAction(panel.get());
                action->setSeparator(true);
            } else {
                auto* widgetAction = new QWidgetAction(panel.get());
                widgetAction->setDefaultWidget(new TFixedWidget(entry.size));
                action = widgetAction;
            }
            layout->insertAction(layout->count(), action);
        }
    }

    QRect at(int index) const { return layout->layoutItem(index)->geometry; }

    TFixedRibbonStyle style;
    std::unique_ptr<TTestRibbonPanel> panel;
    TRibbonPanelLayout* layout = nullptr;
};

int SeparatorWidth()
{
    TTestRibbonPanel panel;
    TRibbonPanelControlSeparator separator(&panel);
    TFixedRibbonStyle style;
    return separator.sizeHint().width();
}

} // namespace

TEST(RibbonPanelLayouts, ContentsToPositions)
{
    const int sep = SeparatorWidth();
    const struct {
        const char* name;
        int kind;
        std::vector<TEntry> entries;
        int titleWidth;
        std::vector<std::pair<int, QRect>> expected;
        QSize hint;
    } cases[] = {
        {"column flow: three per column", ARibbonPanel::ColumnFlow,
         {Box(20, 22), Box(20, 22), Box(20, 22), Box(20, 22)}, 0,
         {{0, {4, 4, 20, 22}}, {1, {4, 26, 20, 22}}, {2, {4, 48, 20, 22}}, {3, {24, 4, 20, 22}}},
         {49, kContentH}},
        // The extent counts from the panel's left edge: hint = 2 x 4 + width + 1.
        // A separator is a full-height item: it always starts a column.
        {"column flow: a group starts a column after a gap", ARibbonPanel::ColumnFlow,
         {Box(20, 22), kSep, Box(20, 22)}, 0,
         {{0, {4, 4, 20, 22}}, {1, {24, 4, sep, kContentH}}, {2, {24 + sep + 6, 4, 20, 22}}},
         {4 + 24 + sep + 6 + 20 + 1, kContentH}},
        {"column flow: separator moves on when the column is full", ARibbonPanel::ColumnFlow,
         {Box(20, 22), Box(20, 22), kSep, Box(20, 22)}, 0,
         {{2, {24, 4, sep, kContentH}}, {3, {24 + 6 + sep, 4, 20, 22}}},
         {4 + 24 + 6 + sep + 20 + 1, kContentH}},
        {"column flow: short items take a row height", ARibbonPanel::ColumnFlow,
         {Box(30, 10), Box(30, 10)}, 0, {{0, {4, 4, 30, 22}}, {1, {4, 26, 30, 22}}}, {39, kContentH}},
        {"column flow: a tall item raises the hint", ARibbonPanel::ColumnFlow,
         {Box(30, 80)}, 0, {{0, {4, 4, 30, 80}}}, {39, 80}},
        {"column flow: centred under a wide title", ARibbonPanel::ColumnFlow,
         {Box(20, 22)}, 100, {{0, {40, 4, 20, 22}}}, {29, kContentH}},
        {"spread column: two items with equal gaps", ARibbonPanel::SpreadColumnFlow,
         {Box(20, 22), Box(20, 22)}, 0, {{0, {4, 11, 20, 22}}, {1, {4, 41, 20, 22}}}, {29, kContentH}},
        {"groups in rows: four groups, two per row", ARibbonPanel::GroupsInRows,
         {Box(30, 22), kSep, Box(30, 22), kSep, Box(30, 22), kSep, Box(30, 22)}, 0,
         {{0, {6, 15, 30, 22}}, {2, {39, 15, 30, 22}}, {4, {6, 44, 30, 22}}, {6, {39, 44, 30, 22}}},
         {72, kContentH}},
        {"groups in rows: two groups always two rows", ARibbonPanel::GroupsInRows,
         {Box(30, 22), kSep, Box(30, 22)}, 0, {{0, {6, 15, 30, 22}}, {2, {6, 44, 30, 22}}}, {39, kContentH}},
        {"groups in rows: one group one row", ARibbonPanel::GroupsInRows,
         {Box(30, 22), Box(30, 22)}, 0, {{0, {6, 30, 30, 22}}, {1, {36, 30, 30, 22}}}, {69, kContentH}},
    };
    for (const auto& c : cases) {
        TPanelFixture fixture(c.kind, c.entries, c.titleWidth);
        EXPECT_EQ(fixture.layout->sizeHint(), c.hint) << c.name;
        for (const auto& [index, rect] : c.expected)
            EXPECT_EQ(fixture.at(index), rect) << c.name << ", item " << index;
    }
}

TEST(RibbonPanelLayouts, GroupsInRowsMarkWrappedControls)
{
    TPanelFixture fixture(ARibbonPanel::GroupsInRows,
                          {Box(30, 22), kSep, Box(30, 22), kSep, Box(30, 22), kSep, Box(30, 22)});
    fixture.layout->sizeHint();
    const bool expected[] = {true, false, false, false, true, false, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fixture.layout->widgetAt(i)->property("_cm_Wrapped").toBool(), expected[i]) << i;
    EXPECT_TRUE(fixture.layout->widgetAt(0)->property("_cm_Group").toBool());
    // Separators on such panels take no room.
    EXPECT_EQ(fixture.at(1).width(), 0);
}

TEST(RibbonPanelLayouts, SetGeometryShowsAndPlacesControls)
{
    TPanelFixture fixture(ARibbonPanel::ColumnFlow, {Box(20, 22), Box(20, 22)});
    fixture.layout->layoutItem(1)->action->setVisible(false);
    fixture.panel->resize(200, kContentH + 8);
    fixture.panel->show();
    fixture.layout->activate();
    EXPECT_EQ(fixture.layout->widgetAt(0)->geometry(), QRect(4, 4, 20, 22));
    EXPECT_TRUE(fixture.layout->widgetAt(0)->isVisible());
    EXPECT_FALSE(fixture.layout->widgetAt(1)->isVisible());
}

TEST(RibbonPanelLayouts, GridIgnoresOfferedRectangle)
{
    TFixedRibbonStyle style;
    TTestRibbonPanel panel(ARibbonPanel::Grid);
    auto* layout = static_cast<TGridLayout*>(CreateRibbonPanelLayout(&panel, ARibbonPanel::Grid));
    const QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int i = 0; i < 4; ++i) {
        layout->setNextCell(QPoint(i % 2, i / 2), QSize(1, 1), fixed);
        auto* action = new QWidgetAction(&panel);
        action->setDefaultWidget(new TFixedWidget(QSize(30, 20)));
        layout->insertAction(i, action);
    }
    layout->setGeometry(QRect(50, 50, 500, 500));
    QList<QRect> placed;
    for (int i = 0; i < 4; ++i)
        placed.append(layout->widgetAt(i)->geometry());
    layout->setGeometry(QRect(0, 0, 10, 10));
    const QRect home(0, 0, 7 + 30 + 3 + 30 + 7, kContentH);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout->widgetAt(i)->geometry(), placed.at(i)) << i;
        EXPECT_TRUE(home.contains(placed.at(i))) << i;
    }
    EXPECT_EQ(placed.at(0).topLeft().x(), 7);
    EXPECT_EQ(placed.at(3).topLeft().x(), 7 + 30 + 3);
    EXPECT_EQ(layout->sizeHint().width(), home.width());
}

TEST(RibbonPanelLayouts, CandidateWidths)
{
    {
        TPanelFixture fixture(ARibbonPanel::ColumnFlow, {Box(20, 22), Box(20, 22), Box(20, 22), Box(20, 22)});
        for (int target : {10, 48, 100})
            EXPECT_EQ(fixture.layout->candidateWidths(kContentH, target), QList<int>{49}) << target;
    }
    // A resizable gallery of six 40-pixel tiles narrows by whole tiles.
    TFixedRibbonStyle style;
    TTestRibbonPanel panel(ARibbonPanel::ColumnFlow);
    auto* layout = CreateRibbonPanelLayout(&panel, ARibbonPanel::ColumnFlow);
    TRibbonGalleryGroup group;
    group.setSize(QSize(40, 40));
    for (int i = 0; i < 6; ++i)
        group.addItem(QString::number(i), QPixmap());
    auto* gallery = new TRibbonGallery;
    gallery->setBaseSize(280, 41);
    gallery->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gallery->setFramed();
    gallery->setContentsMargins(0, -1, 0, -1);
    gallery->setGroup(&group);
    auto* action = new QWidgetAction(&panel);
    action->setDefaultWidget(gallery);
    layout->insertAction(0, action);
    // Framed, margins (1, 0, 1, 0): gallery min(d - d mod 40, 242) + 3; panel
    // 2 x 4 + gallery + 1. The last step (52) is close enough to the target.
    EXPECT_EQ(layout->candidateWidths(kContentH, TFixedRibbonStyle::kFoldedWidth), (QList<int>{254, 212, 172, 132, 92}));
    EXPECT_EQ(layout->layoutItem(0)->widthCandidates, (QList<int>{245, 203, 163, 123, 83, 43}));

    // Placement tries the candidates: the widest that fits wins.
    layout->setGeometry(QRect(0, 0, 130, kContentH + 8));
    EXPECT_EQ(gallery->width(), 123);
}

TEST(RibbonPanelItems, InsertionAndGroups)
{
    TFixedRibbonStyle style;
    TTestRibbonPanel panel(ARibbonPanel::ColumnFlow);
    TColumnFlowLayout layout(&panel);
    QAction a(QStringLiteral("A"));
    QAction b(QStringLiteral("B"));
    QAction c(QStringLiteral("C"));
    QAction separator1;
    QAction separator2;
    separator1.setSeparator(true);
    separator2.setSeparator(true);
    layout.insertAction(5, &a);          // beyond the end: appended
    layout.insertAction(-3, &b);         // negative: first
    layout.insertAction(2, &separator1);
    layout.insertAction(3, &separator2);
    layout.insertAction(4, &c);
    const struct {
        QAction* action;
        bool beginsGroup;
    } expected[] = {{&b, false}, {&a, false}, {&separator1, false}, {&separator2, false}, {&c, true}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layout.layoutItem(i)->action, expected[i].action) << i;
        EXPECT_EQ(layout.layoutItem(i)->beginsGroup, expected[i].beginsGroup) << i;
        EXPECT_EQ(layout.widgetAt(i)->property("_cm_BeginGroup").toBool(), expected[i].beginsGroup) << i;
    }
    EXPECT_EQ(layout.indexOfAction(&c), 4);
    EXPECT_EQ(layout.indexOfAction(nullptr), -1);
    EXPECT_EQ(layout.indexOfWidget(layout.widgetAt(1)), 1);
    EXPECT_EQ(layout.indexAfterWidget(layout.widgetAt(0)), 1);
    EXPECT_EQ(layout.indexAfterWidget(layout.widgetAt(1)), 1);  // a separator follows
    EXPECT_EQ(layout.widgetAt(9), nullptr);
    EXPECT_NE(qobject_cast<TRibbonPanelControlSeparator*>(layout.widgetAt(2)), nullptr);
}

TEST(RibbonPanelItems, ControlsOfActions)
{
    TFixedRibbonStyle style;
    TTestRibbonPanel panel(ARibbonPanel::ColumnFlow);
    TColumnFlowLayout layout(&panel);

    QAction saveAs(QStringLiteral("Save As..."));
    layout.insertAction(0, &saveAs);
    auto* button = qobject_cast<TRibbonToolButton*>(layout.widgetAt(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(saveAs.text(), QStringLiteral("Save As"));
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(layout.layoutItem(0)->fromWidgetAction);

    QWidgetAction empty(nullptr);  // no widget: an ordinary button
    layout.insertAction(1, &empty);
    EXPECT_NE(qobject_cast<TRibbonToolButton*>(layout.widgetAt(1)), nullptr);

    QWidgetAction withCombo(nullptr);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    withCombo.setDefaultWidget(combo);
    layout.insertAction(2, &withCombo);
    EXPECT_TRUE(layout.layoutItem(2)->fromWidgetAction);
    combo->setCurrentIndex(1);
    EXPECT_EQ(panel.lastComboIndex, 1);

    QSignalSpy triggered(&panel, &ARibbonPanel::signalActionTriggered);
    QSignalSpy autoHide(&panel, &ARibbonPanel::signalCanAutoHide);
    button->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(autoHide.count(), 1);

    // A split button does not ask the panel to hide on release.
    QWidgetAction splitAction(nullptr);
    auto* split = new QToolButton;
    split->setPopupMode(QToolButton::MenuButtonPopup);
    splitAction.setDefaultWidget(split);
    layout.insertAction(3, &splitAction);
    split->click();
    EXPECT_EQ(autoHide.count(), 1);

    // A composite menu's gallery closes the panel's pop-up when a tile is chosen.
    QAction paletteAction(QStringLiteral("Colors"));
    TCompositeMenu palette;
    auto* gallery = new TRibbonGallery;
    palette.addWidget(gallery);
    paletteAction.setMenu(&palette);
    layout.insertAction(4, &paletteAction);
    emit gallery->signalSelectedItem();
    EXPECT_EQ(autoHide.count(), 2);

    // Taking an item gives a widget action's control back to its action.
    delete layout.takeAt(2);
    EXPECT_EQ(combo->parent(), nullptr);
    EXPECT_FALSE(combo->isVisible());
    delete combo;
}

TEST(RibbonPanelItems, AddItemWarnsOnce)
{
    TTestRibbonPanel panel;
    TColumnFlowLayout layout(&panel);
    TLogCapture capture;
    QWidget widget;
    auto* item = new QWidgetItem(&widget);
    layout.addItem(item);
    layout.addItem(item);
    delete item;
    const std::vector<TCapturedMessage> messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].category, QByteArray("Log.NoGoZone"));
    EXPECT_EQ(messages[0].text, QStringLiteral("addItem (74)"));
    EXPECT_EQ(layout.count(), 0);
}
