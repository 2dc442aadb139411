#include "lib.qtx/source/actions/ribbon/ribbon_gallery.h"

#include "lib.qtx/source/actions/ribbon/composite_menu.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

namespace {

struct TTile
{
    QSize size;
    bool caption = false;
    bool visible = true;
};

void Fill(TRibbonGalleryGroup& group, const std::vector<TTile>& tiles)
{
    for (const TTile& tile : tiles) {
        auto* item = new TRibbonGalleryItem;
        item->setSizeHint(tile.size);
        item->setCaption(tile.caption);
        item->setVisible(tile.visible);
        group.appendItem(item);
    }
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButtons buttons = Qt::NoButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// An unframed gallery of the given size whose items area is exactly the
// widget (the unframed area reaches one pixel further: margins cancel it).
class TGalleryFixture
{
public:
    explicit TGalleryFixture(QSize size, QSize tile = QSize(10, 10))
    {
        group.setSize(tile);
        gallery.setContentsMargins(0, 0, 1, 1);
        gallery.resize(size);
        gallery.setGroup(&group);
    }

    QRect rectOf(int index) const { return gallery.layoutEntries().at(index).rect; }

    QWidget parent;
    TRibbonGalleryGroup group;
    TRibbonGallery gallery{&parent};
};

} // namespace

TEST(RibbonGalleryLayout, TilesRowsAndCaptions)
{
    const QRect hidden(0, 0, 0, 0);
    const struct {
        const char* name;
        std::vector<TTile> tiles;
        bool showCaptions;
        std::vector<QRect> expected;
        int contentHeight;
    } cases[] = {
        {"wraps at the right edge", {{{40, 10}}, {{40, 20}}, {{40, 10}}}, true,
         {{0, 0, 40, 10}, {40, 0, 40, 20}, {0, 20, 40, 10}}, 30},
        {"zero size takes the group's tile size", {{{0, 0}}, {{0, 0}}}, true, {{0, 0, 10, 10}, {10, 0, 10, 10}}, 10},
        {"a tile wider than the area stands alone", {{{150, 10}}, {{10, 10}}}, true,
         {{0, 0, 150, 10}, {0, 10, 10, 10}}, 20},
        {"a hidden tile keeps the row", {{{30, 10}}, {{30, 10}, false, false}, {{30, 10}}}, true,
         {{0, 0, 30, 10}, hidden, {30, 0, 30, 10}}, 10},
        {"a caption closes the row", {{{30, 10}}, {{}, true}, {{30, 10}}}, true,
         {{0, 0, 30, 10}, {0, 10, 100, 20}, {0, 30, 30, 10}}, 40},
        {"captions off continue the row", {{{30, 10}}, {{}, true}, {{30, 10}}}, false,
         {{0, 0, 30, 10}, hidden, {30, 0, 30, 10}}, 10},
    };
    for (const auto& c : cases) {
        TGalleryFixture fixture(QSize(100, 50));
        fixture.gallery.setShowCaptions(c.showCaptions);
        Fill(fixture.group, c.tiles);
        ASSERT_EQ(fixture.gallery.layoutEntries().size(), qsizetype(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(fixture.rectOf(int(i)), c.expected[i]) << c.name << " tile " << i;
        EXPECT_EQ(fixture.gallery.contentHeightValue(), c.contentHeight) << c.name;
    }
}

TEST(RibbonGalleryLayout, ItemsAreaByFrameAndMargins)
{
    TRibbonGallery framed;
    framed.setFramed();
    framed.setContentsMargins(0, -1, 0, -1);
    framed.resize(280, 41);
    EXPECT_EQ(framed.itemsArea(), QRect(1, 0, 278, 41));

    TRibbonGallery plain;
    plain.resize(100, 50);
    EXPECT_EQ(plain.itemsArea(), QRect(0, 0, 101, 51));
}

TEST(RibbonGalleryHits, DisabledAndCaptionTiles)
{
    TGalleryFixture fixture(QSize(100, 50));
    Fill(fixture.group, {{{20, 10}}, {{20, 10}}, {{20, 10}}, {{}, true}, {{20, 10}}});
    fixture.group.item(1)->setEnabled(false);
    const struct {
        QPoint at;
        int expected;
    } cases[] = {
        {{5, 5}, 0}, {{25, 5}, -1}, {{45, 5}, 2}, {{50, 15}, -1}, {{5, 35}, 4}, {{90, 45}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixture.gallery.itemAt(c.at), c.expected) << c.at.x() << "," << c.at.y();
    fixture.gallery.setEnabled(false);
    EXPECT_EQ(fixture.gallery.itemAt(QPoint(5, 5)), -1);
}

TEST(RibbonGalleryMouse, PressOnOneTileReleaseOnAnother)
{
    TGalleryFixture fixture(QSize(100, 50));
    Fill(fixture.group, {{{20, 10}}, {{20, 10}}});
    QSignalSpy pressedSpy(&fixture.gallery, &TRibbonGallery::signalItemPressed);
    QSignalSpy clickedSpy(&fixture.gallery, &TRibbonGallery::signalItemClicked);
    QSignalSpy selectedSpy(&fixture.gallery, &TRibbonGallery::signalSelectedItem);

    // A press before any hover is ignored.
    SendMouse(&fixture.gallery, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(pressedSpy.count(), 0);

    SendMouse(&fixture.gallery, QEvent::MouseMove, {5, 5});
    EXPECT_EQ(fixture.gallery.hoveredItem(), 0);
    SendMouse(&fixture.gallery, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    ASSERT_EQ(pressedSpy.count(), 1);
    EXPECT_EQ(pressedSpy.at(0).at(0).value<TRibbonGalleryItem*>(), fixture.group.item(0));
    EXPECT_TRUE(fixture.gallery.isPressed());

    SendMouse(&fixture.gallery, QEvent::MouseMove, {25, 5}, Qt::LeftButton);
    EXPECT_FALSE(fixture.gallery.isPressed());
    SendMouse(&fixture.gallery, QEvent::MouseButtonRelease, {25, 5});
    EXPECT_EQ(selectedSpy.count(), 1);
    ASSERT_EQ(clickedSpy.count(), 1);
    EXPECT_EQ(clickedSpy.at(0).at(0).value<TRibbonGalleryItem*>(), fixture.group.item(1));
}

TEST(RibbonGalleryMouse, LeavingClearsHover)
{
    TGalleryFixture fixture(QSize(100, 50));
    Fill(fixture.group, {{{20, 10}}});
    SendMouse(&fixture.gallery, QEvent::MouseMove, {5, 5});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&fixture.gallery, &leave);
    EXPECT_EQ(fixture.gallery.hoveredItem(), -1);
    QString toolTip;
    QString whatsThis;
    EXPECT_FALSE(GalleryHoverTexts(&fixture.gallery, toolTip, whatsThis));
    // Moving again over the same tile shows the hover again.
    SendMouse(&fixture.gallery, QEvent::MouseMove, {6, 5});
    EXPECT_EQ(fixture.gallery.hoveredItem(), 0);
    fixture.group.item(0)->setToolTip(QStringLiteral("Linear"));
    EXPECT_TRUE(GalleryHoverTexts(&fixture.gallery, toolTip, whatsThis));
    EXPECT_EQ(toolTip, QStringLiteral("Linear"));
}

TEST(RibbonGalleryCurrent, CheckAndUncheck)
{
    TGalleryFixture fixture(QSize(100, 50));
    Fill(fixture.group, {{{20, 10}}, {{20, 10}}});
    QSignalSpy changed(&fixture.gallery, &TRibbonGallery::signalCurrentItemChanged);

    fixture.gallery.setItemChecked(1, false);  // not current: nothing
    EXPECT_EQ(changed.count(), 0);
    fixture.gallery.setItemChecked(1, true);
    fixture.gallery.setItemChecked(1, true);  // already current: no second signal
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.gallery.currentIndex(), 1);
    fixture.gallery.setItemChecked(0, false);
    EXPECT_EQ(changed.count(), 1);
    fixture.gallery.setItemChecked(1, false);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<TRibbonGalleryItem*>(), changed.at(1).at(1).value<TRibbonGalleryItem*>());
    EXPECT_EQ(fixture.gallery.currentIndex(), -1);
}

TEST(RibbonGalleryCurrent, ClearForgetsEverything)
{
    TGalleryFixture fixture(QSize(100, 20));
    Fill(fixture.group, {{{100, 10}}, {{100, 10}}, {{100, 10}}, {{100, 10}}});
    fixture.gallery.setItemChecked(3, true);
    EXPECT_EQ(fixture.gallery.scrollPosition(), 20);
    SendMouse(&fixture.gallery, QEvent::MouseMove, {5, 5});
    fixture.group.clear();
    EXPECT_EQ(fixture.gallery.current(), nullptr);
    EXPECT_EQ(fixture.gallery.hoveredItem(), -1);
    EXPECT_EQ(fixture.gallery.scrollPosition(), 0);
    EXPECT_TRUE(fixture.gallery.layoutEntries().isEmpty());
}

TEST(RibbonGalleryScroll, ActionsAndVisibility)
{
    // Ten rows of 10 pixels in a 30-pixel area: positions 0 to 70.
    TGalleryFixture fixture(QSize(100, 30));
    std::vector<TTile> tiles(10, TTile{{100, 10}});
    Fill(fixture.group, tiles);
    const struct {
        int action;
        int from;
        int expected;
    } cases[] = {
        {1, 0, 10}, {2, 10, 0}, {2, 0, 0}, {3, 0, 30}, {4, 50, 20}, {5, 40, 0}, {6, 0, 70}, {3, 60, 70}, {9, 40, 40},
    };
    for (const auto& c : cases) {
        fixture.gallery._SetScrollPos(c.from);
        fixture.gallery._ScrollAction(c.action);
        EXPECT_EQ(fixture.gallery.scrollPosition(), c.expected) << "action " << c.action << " from " << c.from;
    }

    fixture.gallery._SetScrollPos(0);
    fixture.gallery.ensureItemVisible(5);
    EXPECT_EQ(fixture.gallery.scrollPosition(), 50);
    // Its top already at the area's top: nothing more.
    fixture.gallery.ensureItemVisible(5);
    EXPECT_EQ(fixture.gallery.scrollPosition(), 50);
}

TEST(RibbonGalleryScroll, CaptionAboveTileStaysVisible)
{
    TGalleryFixture fixture(QSize(100, 40));
    Fill(fixture.group, {{{100, 10}}, {{100, 10}}, {{100, 10}}, {{}, true}, {{100, 10}}, {{100, 10}}, {{100, 10}}});
    // Caption at 30..49, tiles at 50, 60, 70; content 80.
    fixture.gallery.ensureItemVisible(5);
    EXPECT_EQ(fixture.gallery.scrollPosition(), 30);
    fixture.gallery.setShowCaptions(false);
    fixture.gallery._SetScrollPos(0);
    fixture.gallery.ensureItemVisible(5);
    EXPECT_EQ(fixture.gallery.scrollPosition(), 20);  // 4 rows of 10 fill 40: the limit
}

TEST(RibbonGalleryGroup, ActionsAndIcons)
{
    TRibbonGalleryGroup group;
    QAction action(QStringLiteral("Linear Fade..."));
    action.setObjectName(QStringLiteral("ActFadeLinear"));
    TRibbonGalleryItem* item = group.addAction(&action);
    EXPECT_EQ(item->actionName(), QByteArray("ActFadeLinear"));
    EXPECT_EQ(item->text(), QStringLiteral("Linear Fade..."));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Linear Fade..."));
    EXPECT_EQ(item->data(Qt::EditRole), item->data(Qt::DisplayRole));

    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::blue);
    group.setActionIcon(&action, QIcon(pixmap));
    EXPECT_FALSE(item->icon().isNull());
    QAction other;
    other.setObjectName(QStringLiteral("ActOther"));
    group.setActionIcon(&other, QIcon());
    EXPECT_FALSE(item->icon().isNull());
    TRibbonGalleryItem* second = group.addItem(QString(), QPixmap());
    EXPECT_EQ(second->itemIndex(), 1);
    EXPECT_FALSE(second->data(Qt::ToolTipRole).isValid());
}

TEST(RibbonGallerySizing, HintsAndFixedGrid)
{
    QWidget parent;
    TRibbonGalleryGroup group;
    group.setSize(QSize(32, 32));
    TRibbonGallery gallery(&parent);
    EXPECT_EQ(gallery.minimumSizeHint(), QSize(0, 0));
    gallery.setBaseSize(134, 160);
    gallery.setGroup(&group);
    gallery.setFixedGrid();
    EXPECT_EQ(gallery.baseSize(), QSize(160, 128));
    gallery.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    EXPECT_TRUE(gallery.property("IsResizable").toBool());
    // Unframed: margins 0, 0, -1, -1.
    EXPECT_EQ(gallery.minimumSizeHint(), QSize(32 - 1, 32));
    group.appendItem(new TGalleryItemColor(Qt::red));
    gallery.setContentsMargins(0, 0, 1, 1);
    parent.show();
    gallery.resize(200, 120);
    EXPECT_EQ(group.size(), QSize(40, 30));
}

class CompositeMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group.setSize(QSize(32, 32));
        for (QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            group.appendItem(new TGalleryItemColor(color));
        gallery = new TRibbonGallery;
        gallery->setBaseSize(134, 160);
        gallery->setGroup(&group);
    }

    TRibbonGalleryGroup group;
    TRibbonGallery* gallery = nullptr;
};

TEST_F(CompositeMenuTest, FixedGalleryHasNoGrip)
{
    TCompositeMenu menu;
    gallery->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu.addWidget(gallery);
    menu.addAction(QStringLiteral("More Colors"));
    EXPECT_FALSE(menu.isResizable());
    EXPECT_EQ(menu.embeddedGallery(), gallery);
    EXPECT_TRUE(menu.property("_cm_PaletteMenu").toBool());
    EXPECT_TRUE(menu.property("_cm_WideMenuSeparator").toBool());
    QMenu plain;
    auto* action = new QWidgetAction(&plain);
    auto* twin = new TRibbonGallery;
    twin->setBaseSize(134, 160);
    action->setDefaultWidget(twin);
    plain.addAction(action);
    plain.addAction(QStringLiteral("More Colors"));
    EXPECT_EQ(menu.sizeHint().height(), plain.sizeHint().height());
}

TEST_F(CompositeMenuTest, DraggingTheGripResizes)
{
    TCompositeMenu menu;
    gallery->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    menu.addWidget(gallery);
    menu.addAction(QStringLiteral("More Colors"));
    ASSERT_TRUE(menu.isResizable());
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect before = menu.geometry();
    const int baseHeight = gallery->baseSize().height();

    // A press in the strip outside the hot corner neither drags nor triggers.
    QSignalSpy triggered(&menu, &QMenu::triggered);
    SendMouse(&menu, QEvent::MouseButtonPress, QPoint(5, before.height() - 3), Qt::LeftButton);
    EXPECT_FALSE(menu.isResizing());
    EXPECT_EQ(triggered.count(), 0);
    SendMouse(&menu, QEvent::MouseButtonRelease, QPoint(5, before.height() - 3));

    const QPoint corner = menu.gripCorner().center();
    SendMouse(&menu, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    ASSERT_TRUE(menu.isResizing());
    EXPECT_TRUE(gallery->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint target = menu.mapToGlobal(QPoint(menu.width() - 1, menu.height() - 1)) + QPoint(0, 30);
    QMouseEvent move(QEvent::MouseMove, QPointF(menu.mapFromGlobal(target)), QPointF(target), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &move);
    SendMouse(&menu, QEvent::MouseButtonRelease, menu.mapFromGlobal(target));
    EXPECT_FALSE(menu.isResizing());
    EXPECT_FALSE(gallery->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(menu.height(), before.height() + 30);
    EXPECT_EQ(gallery->baseSize().height(), baseHeight + 30);
    EXPECT_EQ(menu.sizeHint().width(), before.width());
    menu.close();
}

TEST_F(CompositeMenuTest, TileClickClosesNestedMenus)
{
    QMenu outer;
    QMenu* sub = outer.addMenu(QStringLiteral("Colors"));
    auto* palette = new TCompositeMenu(sub);
    gallery->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    palette->addWidget(gallery);
    sub->addMenu(palette)->setText(QStringLiteral("Palette"));
    outer.popup(QPoint(10, 10));
    sub->popup(QPoint(200, 10));
    palette->popup(QPoint(400, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    ASSERT_EQ(gallery->parentWidget(), palette);
    QSignalSpy clicked(gallery, &TRibbonGallery::signalItemClicked);

    const QPoint tile = gallery->itemRect(1).center();
    SendMouse(gallery, QEvent::MouseMove, tile);
    SendMouse(gallery, QEvent::MouseButtonPress, tile, Qt::LeftButton);
    SendMouse(gallery, QEvent::MouseButtonRelease, tile);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(outer.isVisible());
}
