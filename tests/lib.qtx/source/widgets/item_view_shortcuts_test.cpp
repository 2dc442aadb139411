#include "lib.qtx/source/widgets/item_view_shortcuts.h"

#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <memory>
#include <optional>

namespace {

// Answers a copy value per row and records the shortcut requests.
class TShortcutModel : public QStandardItemModel
{
public:
    TShortcutModel()
        : QStandardItemModel(3, 1)
    {
        for (int row = 0; row < 3; ++row)
            setItem(row, new QStandardItem(QStringLiteral("row %1").arg(row)));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == ShortcutCopyValueRole)
            return copyValue;
        return QStandardItemModel::data(index, role);
    }

    bool setData(const QModelIndex&, const QVariant& value, int role = Qt::EditRole) override
    {
        requests.append({role, value});
        if (role == ShortcutCutRole)
            return acceptsCut;
        if (role == ShortcutPasteRole)
            return pasteAccepts && value.typeId() == pasteAccepts;
        if (role >= Qt::UserRole)
            return true;
        return false;
    }

    QList<int> roles() const
    {
        QList<int> result;
        for (const auto& request : requests)
            result << request.first;
        return result;
    }

    QVariant copyValue;
    bool acceptsCut = true;
    int pasteAccepts = 0; // the type a paste takes; 0: none
    QList<QPair<int, QVariant>> requests;
};

class ItemViewShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ItemViewClipboardValue() = QVariant();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        view.setModel(&model);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == &view; }));
        view.setCurrentIndex(model.index(1, 0));
    }

    TShortcutModel model;
    QListView view;
};

TEST_F(ItemViewShortcutTest, CopyOfStringGoesToClipboardAndDoubleStaysInternal)
{
    model.copyValue = QStringLiteral("copied");
    ExecuteItemViewShortcut(k_itemViewCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
    EXPECT_EQ(ItemViewClipboardValue(), QVariant(QStringLiteral("copied")));

    model.copyValue = 2.5;
    ExecuteItemViewShortcut(k_itemViewCopy);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(ItemViewClipboardValue(), QVariant(2.5));

    // Another view pastes the double through the paste role.
    TShortcutModel other;
    other.pasteAccepts = QMetaType::Double;
    view.setModel(&other);
    view.setCurrentIndex(other.index(0, 0));
    ExecuteItemViewShortcut(k_itemViewPaste);
    ASSERT_EQ(other.requests.size(), 1);
    EXPECT_EQ(other.requests[0].first, int(ShortcutPasteRole));
    EXPECT_EQ(other.requests[0].second, QVariant(2.5));
}

TEST_F(ItemViewShortcutTest, PasteFallsBackInOrder)
{
    ItemViewClipboardValue() = 1.5;
    ExecuteItemViewShortcut(k_itemViewPaste);
    EXPECT_EQ(model.roles(), (QList<int>{ShortcutPasteRole, ShortcutPasteRole, Qt::EditRole, Qt::EditRole}));
    EXPECT_EQ(model.requests[1].second, QVariant(QStringLiteral("before")));
}

TEST_F(ItemViewShortcutTest, CutDeletesWhenRefusedButOnlyWithCopyValue)
{
    const struct {
        const char* name;
        QVariant copyValue;
        bool acceptsCut;
        QList<int> roles;
    } cases[] = {
        {"cut taken", QStringLiteral("v"), true, {ShortcutCutRole}},
        {"cut refused deletes", QStringLiteral("v"), false, {ShortcutCutRole, ShortcutDeleteRole}},
        {"no copy value never deletes", QVariant(), false, {ShortcutCutRole}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.requests.clear();
        model.copyValue = c.copyValue;
        model.acceptsCut = c.acceptsCut;
        ExecuteItemViewShortcut(k_itemViewCut);
        EXPECT_EQ(model.roles(), c.roles);
    }
}

TEST_F(ItemViewShortcutTest, CopyWithoutValueTakesDisplayText)
{
    ExecuteItemViewShortcut(k_itemViewCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("row 1"));
    EXPECT_TRUE(model.requests.isEmpty());
}

TEST_F(ItemViewShortcutTest, DeleteAndCtrlSGoToTheCurrentItem)
{
    ExecuteItemViewShortcut(k_itemViewDelete);
    ExecuteItemViewShortcut(k_itemViewCtrlS);
    ExecuteItemViewShortcut(16); // select all is not handled here
    ASSERT_EQ(model.roles(), (QList<int>{ShortcutDeleteRole, ShortcutCtrlSRole}));
}

TEST_F(ItemViewShortcutTest, ReturnActivatesUnlessEditing)
{
    QSignalSpy activated(&view, &QAbstractItemView::activated);
    ExecuteItemViewShortcut(k_itemViewReturn);
    EXPECT_EQ(activated.count(), 1);

    view.edit(model.index(1, 0));
    ExecuteItemViewShortcut(k_itemViewReturn);
    EXPECT_EQ(activated.count(), 1);
}

} // namespace
