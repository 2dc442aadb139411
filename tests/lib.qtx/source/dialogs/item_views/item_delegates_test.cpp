#include "lib.qtx/source/dialogs/item_views/item_delegates.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

#include <memory>
#include <optional>

namespace {

// Records what the delegates write under the action roles.
class TReportModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        if (role >= Qt::UserRole) {
            lastRole = role;
            lastValue = value;
            return true;
        }
        return QStandardItemModel::setData(index, value, role);
    }

    std::optional<int> lastRole;
    QVariant lastValue;
};

class DelegateViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = std::make_unique<TReportModel>(4, 2);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 2; ++column)
                model->setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        view = std::make_unique<QTableView>();
        view->setModel(model.get());
        view->resize(400, 300);
        view->show();
    }

    QStyleOptionViewItem optionFor(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(index);
        option.state |= QStyle::State_Enabled;
        return option;
    }

    bool press(TClickItemDelegate& delegate, const QModelIndex& index, Qt::MouseButton button, int xOffset = 2,
               QEvent::Type type = QEvent::MouseButtonPress)
    {
        const QRect cell = view->visualRect(index);
        const QPointF at(cell.left() + xOffset, cell.center().y());
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
        return delegate.editorEvent(&event, model.get(), optionFor(index), index);
    }

    bool returnKey(TClickItemDelegate& delegate, const QModelIndex& index)
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        return delegate.editorEvent(&event, model.get(), optionFor(index), index);
    }

    void makeCheckable(const QModelIndex& index, Qt::CheckState state, bool tristate = false)
    {
        QStandardItem* item = model->itemFromIndex(index);
        item->setCheckable(true);
        item->setAutoTristate(tristate);
        item->setCheckState(state);
    }

    std::unique_ptr<TReportModel> model;
    std::unique_ptr<QTableView> view;
};

struct TPressCase
{
    const char* name;
    Qt::MouseButton button;
    FClickTriggers triggers;
    int actionRole;          // role given a valid value, 0 for none
    bool checkable;
    bool expectedResult;
    int expectedReportRole;  // 0: nothing written
    bool expectedEditRequest;
};

TEST_F(DelegateViewTest, PressesWriteReportsOnlyUnderTheirTriggerAndValidAction)
{
    const FClickTriggers all = EClickTrigger::k_clickLeftPress | EClickTrigger::k_clickRightPress
                               | EClickTrigger::k_clickMiddlePress;
    const TPressCase cases[] = {
        {"left action", Qt::LeftButton, all, k_roleLeftClickAction, false, true, k_roleLeftClickAction, true},
        {"left without trigger", Qt::LeftButton, EClickTrigger::k_clickRightPress, k_roleLeftClickAction, false,
         false, 0, false},
        {"left on checkable toggles instead", Qt::LeftButton, all, k_roleLeftClickAction, true, true, 0, false},
        {"right action", Qt::RightButton, all, k_roleRightClickAction, false, true, k_roleRightClickAction, true},
        {"right without action falls through", Qt::RightButton, all, 0, false, false, 0, false},
        {"middle action", Qt::MiddleButton, all, k_roleMiddleClickAction, false, true, k_roleMiddleClickAction,
         true},
    };
    for (const TPressCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QModelIndex index = model->index(1, 0);
        if (c.actionRole)
            model->itemFromIndex(index)->setData(true, c.actionRole);
        if (c.checkable)
            makeCheckable(index, Qt::Unchecked);
        TClickItemDelegate delegate(view.get(), c.triggers, false);
        QSignalSpy requests(&delegate, &TClickItemDelegate::signalEditRequest);
        EXPECT_EQ(press(delegate, index, c.button), c.expectedResult);
        EXPECT_EQ(model->lastRole.value_or(0), c.expectedReportRole);
        EXPECT_EQ(requests.count(), c.expectedEditRequest ? 1 : 0);
        if (c.checkable) {
            EXPECT_EQ(model->itemFromIndex(index)->checkState(), Qt::Checked);
        }
    }
}

TEST_F(DelegateViewTest, ReleaseIsSwallowedWhenAnyPressTriggerIsSet)
{
    TClickItemDelegate pressing(view.get(), EClickTrigger::k_clickRightPress, false);
    TClickItemDelegate doubleOnly(view.get(), EClickTrigger::k_clickDoubleClick, false);
    const QModelIndex index = model->index(0, 0);
    EXPECT_TRUE(press(pressing, index, Qt::RightButton, 2, QEvent::MouseButtonRelease));
    EXPECT_FALSE(press(doubleOnly, index, Qt::RightButton, 2, QEvent::MouseButtonRelease));
}

TEST_F(DelegateViewTest, DisabledItemOrRowDoesNothing)
{
    const QModelIndex index = model->index(0, 0);
    model->itemFromIndex(index)->setData(true, k_roleLeftClickAction);
    makeCheckable(index, Qt::Unchecked);
    TClickItemDelegate delegate(view.get(), EClickTrigger::k_clickLeftPress | EClickTrigger::k_clickReturnKey, false);

    QStyleOptionViewItem disabledRow = optionFor(index);
    disabledRow.state &= ~QStyle::State_Enabled;
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_FALSE(delegate.editorEvent(&event, model.get(), disabledRow, index));

    model->itemFromIndex(index)->setEnabled(false);
    EXPECT_FALSE(press(delegate, index, Qt::LeftButton));
    EXPECT_FALSE(press(delegate, index, Qt::LeftButton, 2, QEvent::MouseButtonRelease));
    EXPECT_FALSE(returnKey(delegate, index));
    EXPECT_FALSE(model->lastRole.has_value());
    EXPECT_EQ(model->itemFromIndex(index)->checkState(), Qt::Unchecked);
}

TEST_F(DelegateViewTest, ReportCarriesGlobalCellAndClampedFraction)
{
    const QModelIndex index = model->index(2, 1);
    model->itemFromIndex(index)->setData(true, k_roleLeftClickAction);
    TClickItemDelegate delegate(view.get(), EClickTrigger::k_clickLeftPress, false);
    const QRect cell = view->visualRect(index);

    const struct {
        int offset;
        double fraction;
    } cases[] = {{15, 0.5}, {45, 1.0}, {0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ASSERT_TRUE(press(delegate, index, Qt::LeftButton, c.offset));
        EXPECT_DOUBLE_EQ(GetClickedCellFraction(model->lastValue), c.fraction);
        EXPECT_EQ(GetClickedCellRect(model->lastValue),
                  QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    }
    EXPECT_FALSE(GetClickedCellRect(QVariantList()).isValid());
    EXPECT_DOUBLE_EQ(GetClickedCellFraction(QVariantList()), -1.0);
}

TEST_F(DelegateViewTest, DoubleClickOpensEditorOnZeroAndReportsOnTrue)
{
    TClickItemDelegate delegate(view.get(), EClickTrigger::k_clickDoubleClick, false);
    view->setItemDelegate(&delegate);
    const QModelIndex opens = model->index(0, 0);
    const QModelIndex reports = model->index(1, 0);
    const QModelIndex neither = model->index(2, 0);
    model->itemFromIndex(opens)->setData(0, k_roleDoubleClickAction);
    model->itemFromIndex(reports)->setData(true, k_roleDoubleClickAction);

    press(delegate, neither, Qt::LeftButton, 2, QEvent::MouseButtonDblClick);
    EXPECT_FALSE(model->lastRole.has_value());
    EXPECT_EQ(view->indexWidget(neither), nullptr);

    EXPECT_TRUE(press(delegate, reports, Qt::LeftButton, 2, QEvent::MouseButtonDblClick));
    EXPECT_EQ(model->lastRole.value_or(0), k_roleDoubleClickAction);

    press(delegate, opens, Qt::LeftButton, 2, QEvent::MouseButtonDblClick);
    EXPECT_NE(view->indexWidget(opens), nullptr);
    EXPECT_EQ(view->indexWidget(reports), nullptr);
    view->setItemDelegate(nullptr);
}

TEST_F(DelegateViewTest, ReturnTogglesOrReportsWhenActionIsTrue)
{
    TClickItemDelegate delegate(view.get(), EClickTrigger::k_clickReturnKey, false);
    const QModelIndex checkable = model->index(0, 0);
    const QModelIndex action = model->index(1, 0);
    makeCheckable(checkable, Qt::Checked);
    model->itemFromIndex(action)->setData(true, k_roleReturnKeyAction);

    EXPECT_TRUE(returnKey(delegate, checkable));
    EXPECT_EQ(model->itemFromIndex(checkable)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(model->lastRole.has_value());
    EXPECT_EQ(view->currentIndex(), checkable);

    EXPECT_TRUE(returnKey(delegate, action));
    EXPECT_EQ(model->lastRole.value_or(0), k_roleReturnKeyAction);
}

TEST_F(DelegateViewTest, CheckToggleCyclesAndObeysFilter)
{
    const struct {
        const char* name;
        Qt::CheckState from;
        bool tristate;
        Qt::CheckState to;
    } cases[] = {
        {"tristate checked wraps", Qt::Checked, true, Qt::Unchecked},
        {"tristate unchecked", Qt::Unchecked, true, Qt::PartiallyChecked},
        {"two-state partial", Qt::PartiallyChecked, false, Qt::Checked},
        {"two-state checked", Qt::Checked, false, Qt::Unchecked},
    };
    TCheckBoxItemDelegate delegate(view.get(), false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex index = model->index(0, 0);
        makeCheckable(index, c.from, c.tristate);
        EXPECT_TRUE(press(delegate, index, Qt::LeftButton));
        EXPECT_EQ(model->itemFromIndex(index)->checkState(), c.to);
    }

    const QModelIndex index = model->index(1, 0);
    makeCheckable(index, Qt::Unchecked);
    int offered = -1;
    delegate.setCheckFilter([&](int& state) {
        offered = state;
        return false;
    });
    EXPECT_FALSE(press(delegate, index, Qt::LeftButton));
    EXPECT_EQ(offered, int(Qt::Checked));
    EXPECT_EQ(model->itemFromIndex(index)->checkState(), Qt::Unchecked);
}

TEST_F(DelegateViewTest, ToggleFollowsSelectionOnlyFromASelectedCell)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            makeCheckable(model->index(row, column), Qt::Unchecked);
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    QItemSelectionModel* selection = view->selectionModel();
    for (const QModelIndex& index : {model->index(0, 0), model->index(1, 0), model->index(2, 0), model->index(0, 1)})
        selection->select(index, QItemSelectionModel::Select);
    TCheckBoxItemDelegate delegate(view.get(), true);

    // Outside the selection: only the cell itself.
    ASSERT_TRUE(press(delegate, model->index(3, 0), Qt::LeftButton));
    EXPECT_EQ(model->item(3, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Unchecked);

    // Inside: the selected cells of the same column, not of another one.
    ASSERT_TRUE(press(delegate, model->index(1, 0), Qt::LeftButton));
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(0, 1)->checkState(), Qt::Unchecked);
}

TEST_F(DelegateViewTest, HtmlDocumentCacheKeepsThreeHundredMostRecent)
{
    THtmlItemDelegate delegate(view.get(), true);
    QStandardItemModel texts(302, 1);
    for (int row = 0; row < 302; ++row)
        texts.setItem(row, new QStandardItem(QStringLiteral("<b>%1</b>").arg(row)));
    QStyleOptionViewItem option;
    option.initFrom(view.get());
    for (int row = 0; row < 300; ++row)
        delegate.sizeHint(option, texts.index(row, 0));
    delegate.sizeHint(option, texts.index(0, 0)); // a use: row 1 is now the oldest
    delegate.sizeHint(option, texts.index(300, 0));
    EXPECT_EQ(delegate.cachedDocumentCount(), 300);
    EXPECT_TRUE(delegate.isDocumentCached(QStringLiteral("<b>0</b>")));
    EXPECT_FALSE(delegate.isDocumentCached(QStringLiteral("<b>1</b>")));
    EXPECT_TRUE(delegate.isDocumentCached(QStringLiteral("<b>300</b>")));
}

TEST_F(DelegateViewTest, HtmlSwitchOffMeasuresLikeStyledDelegate)
{
    THtmlItemDelegate html(view.get(), false);
    QStyledItemDelegate plain;
    const QModelIndex index = model->index(0, 0);
    model->setData(index, QStringLiteral("<b>bold</b> text"));
    const QStyleOptionViewItem option = optionFor(index);
    EXPECT_EQ(html.sizeHint(option, index), plain.sizeHint(option, index));
    EXPECT_EQ(html.cachedDocumentCount(), 0);

    THtmlItemDelegate rich(view.get(), true);
    EXPECT_LT(rich.sizeHint(option, index).width(), plain.sizeHint(option, index).width());
}

TEST(ProgressBarDelegateTest, ProgressOfFraction)
{
    const struct {
        double fraction;
        int progress;
    } cases[] = {{0.0, 0}, {-0.5, 0}, {0.25, 2500}, {0.00005, 1}, {1.0, 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(TProgressBarDelegate::progressOf(c.fraction), c.progress) << c.fraction;
}

TEST_F(DelegateViewTest, SeparatorRowsAreTenPixelsHigh)
{
    TListItemDelegate delegate(view.get());
    const QModelIndex separator = model->index(0, 0);
    model->itemFromIndex(separator)->setData(1, k_roleListRowKind);
    const QStyleOptionViewItem option = optionFor(separator);
    EXPECT_EQ(delegate.sizeHint(option, separator).height(), 10);
    EXPECT_NE(delegate.sizeHint(option, model->index(1, 0)).height(), 10);
}

TEST_F(DelegateViewTest, ColorHintEditorKeepsCaretWhenTextIsCurrent)
{
    TColorHintItemDelegate delegate(view.get());
    const QModelIndex index = model->index(0, 0);
    QLineEdit editor(model->data(index).toString());
    editor.setCursorPosition(2);
    delegate.setEditorData(&editor, index);
    EXPECT_EQ(editor.cursorPosition(), 2);

    model->setData(index, QStringLiteral("changed"));
    delegate.setEditorData(&editor, index);
    EXPECT_EQ(editor.text(), QStringLiteral("changed"));
}

} // namespace
