#include "lib.qtx/source/widgets/color_picker.h"
#include "lib.qtx/source/widgets/color_triangle.h"
#include "lib.qtx/source/widgets/color_triangle_dialog.h"

#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/modal_script.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A picker in an active window, its popup opened by checking the button.
class ColorPickerGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picker = window.add(new QtColorPicker);
        ASSERT_TRUE(window.show());
    }

    void open()
    {
        picker->setChecked(true);
        ASSERT_TRUE(popup()->isVisible());
    }

    TColorPickerPopup* popup() const { return picker->popup(); }

    // The cell whose widget has the focus; (-1, -1) when none has.
    QPoint focusedCell() const
    {
        for (int row = 0; row < popup()->rowCount(); ++row) {
            for (int column = 0; column < TColorPickerPopup::kColumns; ++column) {
                QWidget* widget = popup()->cellWidget(row, column);
                if (widget && widget->hasFocus())
                    return QPoint(column, row);
            }
        }
        return QPoint(-1, -1);
    }

    TActiveWindow window;
    QtColorPicker* picker = nullptr;
};

TEST_F(ColorPickerGrid, AColourSetBeforeTheFirstOpeningLeadsTheStandardCells)
{
    const QColor own(1, 2, 3);
    picker->setCurrentColor(own);
    open();
    const QList<TColorPickerItem*>& items = popup()->items();
    // The own colour, 138 distinct standard colours and Transparent.
    ASSERT_EQ(items.size(), 140);
    EXPECT_EQ(items.first()->color(), own);
    EXPECT_EQ(items[1]->color(), QColor::fromRgb(0xcd5c5c));
    EXPECT_EQ(items.last()->color(), QColor(Qt::transparent));
    EXPECT_EQ(items.last()->text(), QStringLiteral("Transparent"));
    EXPECT_EQ(items.last()->toolTip(), QStringLiteral("Transparent"));
    EXPECT_TRUE(items[1]->toolTip().isEmpty());
    EXPECT_EQ(popup()->rowCount(), 9);
    EXPECT_EQ(popup()->cellWidget(8, 11), items.last());
    EXPECT_EQ(popup()->cellWidget(8, 12), popup()->moreButton());
    EXPECT_EQ(popup()->cellWidget(8, 13), nullptr);
    // The picker's own colour is the selected cell and has the focus.
    EXPECT_TRUE(items.first()->isSelected());
    EXPECT_EQ(focusedCell(), QPoint(0, 0));
}

TEST_F(ColorPickerGrid, SettingAColourEmitsOnlyForANewValidOne)
{
    QSignalSpy changed(picker, &QtColorPicker::colorChanged);
    picker->setCurrentColor(QColor(10, 20, 30));
    picker->setCurrentColor(QColor(10, 20, 30));
    picker->setCurrentColor(QColor(10, 20, 30).toHsv()); // the same colour, held as HSV
    picker->setCurrentColor(QColor());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker->color(), QColor(10, 20, 30));
    EXPECT_TRUE(picker->text().isEmpty()); // a cell without text

    picker->setFixedText(QStringLiteral("Paste"));
    picker->setCurrentColor(Qt::red);
    EXPECT_EQ(picker->text(), QStringLiteral("Paste"));
    EXPECT_EQ(changed.count(), 2);
    // The second colour went in front of the first.
    EXPECT_EQ(popup()->items().first()->color(), QColor(Qt::red));
    EXPECT_EQ(popup()->items()[1]->color(), QColor(10, 20, 30));
}

TEST_F(ColorPickerGrid, KeysMoveOverOccupiedCellsOnly)
{
    picker->setCurrentColor(QColor(1, 2, 3));
    open();
    // 140 cells and the More button: rows 0..7 full, row 8 holds columns 0..12.
    struct TCase
    {
        QPoint from; // column, row
        int key;
        QPoint to;
    };
    const TCase cases[] = {
        {{5, 2}, Qt::Key_Left, {4, 2}},   {{0, 2}, Qt::Key_Left, {15, 1}},  {{0, 0}, Qt::Key_Left, {0, 0}},
        {{5, 2}, Qt::Key_Up, {5, 1}},     {{5, 0}, Qt::Key_Up, {0, 0}},     {{5, 2}, Qt::Key_Right, {6, 2}},
        {{15, 2}, Qt::Key_Right, {0, 3}}, {{12, 8}, Qt::Key_Right, {12, 8}}, {{5, 2}, Qt::Key_Down, {5, 3}},
        {{14, 7}, Qt::Key_Down, {12, 8}}, {{3, 8}, Qt::Key_Down, {3, 8}},
    };
    for (const TCase& c : cases) {
        popup()->cellWidget(c.from.y(), c.from.x())->setFocus();
        ASSERT_EQ(focusedCell(), c.from);
        QTest::keyClick(popup(), Qt::Key(c.key));
        EXPECT_EQ(focusedCell(), c.to) << c.from.x() << "," << c.from.y() << " key " << c.key;
    }
    // The More button passes the arrows on to the grid.
    popup()->moreButton()->setFocus();
    QTest::keyClick(popup()->moreButton(), Qt::Key_Left);
    EXPECT_EQ(focusedCell(), QPoint(11, 8));
}

TEST_F(ColorPickerGrid, ReturnChoosesTheFocusedCellAndEscapeChoosesNothing)
{
    picker->setCurrentColor(QColor(1, 2, 3));
    QSignalSpy changed(picker, &QtColorPicker::colorChanged);
    open();
    QTest::keyClick(popup(), Qt::Key_Escape);
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_FALSE(picker->isChecked());
    EXPECT_EQ(changed.count(), 0);

    open();
    popup()->cellWidget(0, 2)->setFocus();
    QTest::keyClick(popup(), Qt::Key_Return);
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_FALSE(picker->isChecked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker->color(), QColor::fromRgb(0xf08080));
    EXPECT_EQ(popup()->lastSelectedColor(), QColor::fromRgb(0xf08080));
}

TEST_F(ColorPickerGrid, ClickingTheTransparentCellMakesThePickerTransparent)
{
    open();
    TColorPickerItem* transparent = popup()->items().last();
    QTest::mouseClick(transparent, Qt::LeftButton);
    EXPECT_EQ(picker->color().alpha(), 0);
    EXPECT_EQ(picker->color(), QColor(Qt::transparent));
    EXPECT_EQ(picker->text(), QStringLiteral("Transparent"));
    EXPECT_FALSE(popup()->isVisible());
    // The cell shows a "T" on its colour.
    QImage cell = transparent->grab().toImage();
    bool letter = false;
    for (int y = 5; y < 16; ++y)
        for (int x = 5; x < 19; ++x)
            letter = letter || QColor(cell.pixel(x, y)) != QColor(cell.pixel(5, 5));
    EXPECT_TRUE(letter);
}

TEST_F(ColorPickerGrid, CancellingTheMoreDialogReturnsListenersToThePreviousColour)
{
    picker->setCurrentColor(QColor(40, 50, 60));
    open();
    QList<QColor> seen;
    QObject::connect(picker, &QtColorPicker::colorChanged, [&seen](const QColor& color) { seen.append(color); });
    TModalScript script({[](QWidget* window) {
        auto* dialog = qobject_cast<TColorTriangleDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->m_colorTriangle->setColor(QColor(200, 10, 10)); // as a drag would
        dialog->reject();
    }});
    emit popup()->moreButton()->clicked();
    EXPECT_EQ(script.shown(), 1);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), QColor(200, 10, 10));
    EXPECT_EQ(seen.last(), QColor(40, 50, 60));
    EXPECT_EQ(picker->color(), QColor(40, 50, 60));

    // Accepted: the colour gets a cell in front and becomes the picker's.
    script.add([](QWidget* window) {
        auto* dialog = qobject_cast<TColorTriangleDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_colorTriangle->color(), QColor(40, 50, 60));
        dialog->m_colorTriangle->setColor(QColor(7, 8, 9));
        dialog->accept();
    });
    emit popup()->moreButton()->clicked();
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_EQ(picker->color(), QColor(7, 8, 9));
    EXPECT_EQ(popup()->items().first()->color(), QColor(7, 8, 9));
}

TEST(ColorPickerIcon, ExactGreysAreShiftedByOneStepOfRed)
{
    struct TCase
    {
        QColor color;
        QColor shown;
    };
    const TCase cases[] = {
        {QColor::fromRgb(0x808080), QColor::fromRgb(0x7f8080)},
        {QColor::fromRgb(0x404040), QColor::fromRgb(0x414040)},
        {QColor::fromRgb(0x000000), QColor::fromRgb(0x010000)},
        {QColor::fromRgb(0x102030), QColor::fromRgb(0x102030)},
    };
    for (const TCase& c : cases) {
        QtColorPicker picker;
        picker.setColorQuietly(c.color);
        picker.grab(); // the icon is built at the paint
        const QImage icon = picker.icon().pixmap(24, 24).toImage();
        EXPECT_EQ(QColor(icon.pixel(12, 12)), c.shown) << c.color.name().toStdString();
        EXPECT_EQ(icon.pixel(0, 0), picker.palette().color(QPalette::Dark).rgb());
    }
}

TEST(ColorPickerButtonState, SuppressedPopupsAndPressHandlersOpenNothing)
{
    QtColorPicker picker;
    EXPECT_TRUE(picker.isCheckable());
    EXPECT_FALSE(picker.autoDefault());
    EXPECT_EQ(picker.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(picker.property("colorDialog").toBool());
    ASSERT_NE(picker.popup()->moreButton(), nullptr);

    picker.setPopupSuppressed(true);
    picker.click();
    EXPECT_FALSE(picker.popup()->isVisible());
    EXPECT_TRUE(picker.popup()->items().isEmpty()); // the standard colours wait for an opening

    int presses = 0;
    picker.setPressHandler([&presses] { ++presses; });
    EXPECT_EQ(picker.popup(), nullptr);
    picker.setPopupSuppressed(false);
    picker.click();
    picker.click();
    EXPECT_EQ(presses, 2);
    QSignalSpy changed(&picker, &QtColorPicker::colorChanged);
    picker.setCurrentColor(Qt::blue);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.color(), QColor(Qt::blue));
}

TEST(ColorPickerButtonState, WithoutColourDialogThePopupHasNoMoreButton)
{
    // The switch counts when the popup is built: a later change adds nothing.
    QtColorPicker picker;
    picker.setColorDialog(false);
    EXPECT_NE(picker.popup()->moreButton(), nullptr);
    EXPECT_FALSE(picker.colorDialog());
    TColorPickerPopup bare(40, false, &picker);
    EXPECT_EQ(bare.moreButton(), nullptr);
    bare.addColorItem(Qt::red, QString(), -1);
    bare.addColorItem(Qt::green, QString(), -1);
    bare.addColorItem(Qt::red, QString(), -1); // no second cell for a colour
    EXPECT_EQ(bare.items().size(), 2);
    EXPECT_EQ(bare.cellWidget(0, 2), nullptr);
}

} // namespace
