#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/dialogs/item_views/item_delegates.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>

namespace {

QStringList ComboTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int row = 0; row < combo.count(); ++row)
        texts << combo.itemText(row);
    return texts;
}

TEST(ComboBoxHelpersTest, SelectByDataHoldsSignalsAndClearsOnMiss)
{
    QComboBox combo;
    FillComboBox(&combo, {{QStringLiteral("one"), 1}, {QStringLiteral("two"), 2}, {QStringLiteral("three"), 3}});
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);

    EXPECT_TRUE(SelectComboBoxItemByData(&combo, 2, true));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(changes.count(), 0);

    EXPECT_TRUE(SelectComboBoxItemByData(&combo, qlonglong(3), false));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changes.count(), 1);

    EXPECT_FALSE(SelectComboBoxItemByData(&combo, 7, true));
    EXPECT_EQ(combo.currentIndex(), -1);

    EXPECT_TRUE(SelectComboBoxItemByDataOr(&combo, 7, 1, true));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(SelectComboBoxItemByDataOr(&combo, 7, 8, true));
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(ComboBoxHelpersTest, SelectByTextTriesExactThenPrefixThenContains)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Stereo"), QStringLiteral("Mono (L)"), QStringLiteral("Mono")});
    const struct {
        const char* text;
        bool found;
        int row;
    } cases[] = {
        {"Mono", true, 2},     // exact wins over the earlier prefix match
        {"Mono (", true, 1},   // prefix
        {"ONO", true, 1},      // contains, ignoring case; first such row
        {"mono", true, 1},     // prefix is case-sensitive; contains is not
        {"Surround", false, 1} // no match keeps the selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SelectComboBoxItemByText(&combo, QString::fromLatin1(c.text), true), c.found);
        EXPECT_EQ(combo.currentIndex(), c.row);
    }

    QComboBox stereoMono;
    stereoMono.addItems({QStringLiteral("Stereo"), QStringLiteral("Mono (L)")});
    EXPECT_TRUE(SelectComboBoxItemByText(&stereoMono, QStringLiteral("Mono"), false));
    EXPECT_EQ(stereoMono.currentIndex(), 1);
    EXPECT_TRUE(SelectComboBoxItemByText(&stereoMono, QStringLiteral("ono"), false));
    EXPECT_EQ(stereoMono.currentIndex(), 1);
    EXPECT_TRUE(SelectComboBoxItemByText(&stereoMono, QStringLiteral("ster"), false));
    EXPECT_EQ(stereoMono.currentIndex(), 0);
}

TEST(ComboBoxHelpersTest, CurrentValueReadersAnswerDefaultsWithoutCurrentRow)
{
    QComboBox combo;
    EXPECT_EQ(ComboBoxCurrentInt(&combo, -5), -5);
    EXPECT_EQ(ComboBoxCurrentInt64(&combo, -6), -6);
    EXPECT_EQ(ComboBoxCurrentData(&combo, QStringLiteral("none")).toString(), QStringLiteral("none"));
    EXPECT_EQ(ComboBoxCurrentBytes(&combo, "fallback"), QByteArray("fallback"));
    EXPECT_TRUE(ComboBoxCurrentTextUtf8(&combo).isEmpty());

    combo.addItem(QStringLiteral("no value"));
    combo.addItem(QStringLiteral("big"), QVariant::fromValue<qlonglong>(1LL << 40));
    combo.addItem(QStringLiteral("Grün"), QByteArray("key"));
    combo.setCurrentIndex(0);
    EXPECT_EQ(ComboBoxCurrentInt(&combo, 9), 9);
    combo.setCurrentIndex(1);
    EXPECT_EQ(ComboBoxCurrentInt64(&combo, 0), 1LL << 40);
    EXPECT_EQ(ComboBoxCurrentInt(&combo, 9), 9); // out of 32-bit range
    combo.setCurrentIndex(2);
    EXPECT_EQ(ComboBoxCurrentBytes(&combo, QByteArray()), QByteArray("key"));
    EXPECT_EQ(ComboBoxCurrentTextUtf8(&combo), QStringLiteral("Grün").toUtf8());
}

TEST(ComboBoxHelpersTest, FillSortedIgnoresCase)
{
    QComboBox combo;
    FillComboBoxSorted(&combo, {{QStringLiteral("beta"), 2}, {QStringLiteral("Alpha"), 1}, {QStringLiteral("gamma"), 3}});
    EXPECT_EQ(ComboTexts(combo), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(combo.itemData(1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(FindComboBoxData(&combo, 3), 2);
    EXPECT_FALSE(ComboBoxHasZeroData(&combo));
    combo.addItem(QStringLiteral("zero"), 0);
    EXPECT_TRUE(ComboBoxHasZeroData(&combo));
}

TEST(ComboBoxHelpersTest, KindRowsCannotBeSelected)
{
    QComboBox combo;
    InstallComboBoxListDelegate(&combo);
    EXPECT_NE(dynamic_cast<TListItemDelegate*>(combo.itemDelegate()), nullptr);
    EXPECT_TRUE(combo.property("_cm_ComboBoxHasCustomSeparatorSupport").toBool());

    AddComboBoxGroupTitle(&combo, QStringLiteral("Group"), QIcon());
    AddComboBoxEntry(&combo, QStringLiteral("Entry"), 4, QIcon());
    AddComboBoxSeparator(&combo);
    AddComboBoxCaption(&combo, QStringLiteral("Caption"), QIcon());
    AddComboBoxEntry(&combo, QStringLiteral("No value"), QVariant(), QIcon());
    ASSERT_EQ(combo.count(), 5);

    auto* model = qobject_cast<QStandardItemModel*>(combo.model());
    const int kinds[] = {2, 4, 1, 3, 4};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(combo.itemData(row, ComboItemKindRole).toInt(), kinds[row]);
        EXPECT_EQ(model->item(row)->flags() == Qt::NoItemFlags, kinds[row] != 4);
    }
    EXPECT_FALSE(combo.itemData(4, Qt::UserRole).isValid());
    SetComboBoxItemEnabled(&combo, 1, false);
    EXPECT_FALSE(model->item(1)->isEnabled());
    SetComboBoxItemEnabled(&combo, 9, false); // no such row: nothing
}

TEST(ComboBoxHelpersTest, EntryOnForeignModelDoesNothing)
{
    QComboBox combo;
    QStringListModel names({QStringLiteral("a")});
    combo.setModel(&names);
    AddComboBoxEntry(&combo, QStringLiteral("b"), 1, QIcon());
    AddComboBoxSeparator(&combo);
    EXPECT_EQ(combo.count(), 1);
}

TEST(ComboBoxHelpersTest, MirroredActionDrivesItsRow)
{
    QComboBox plain;
    QAction foreign(QStringLiteral("Foreign"));
    AddActionToComboBox(&plain, &foreign);
    AddActionToComboBox(&plain, nullptr);
    ASSERT_EQ(plain.count(), 1);
    EXPECT_EQ(plain.itemText(0), QStringLiteral("Foreign"));
    EXPECT_TRUE(plain.view()->viewport()->property("_cm_MenuDelayToolTip").toBool());

    QComboBox keyed;
    auto* command = new TAction(QStringLiteral("Keyed"), &keyed);
    command->setKey("ActKeyed");
    keyed.addItem(QStringLiteral("other"), QByteArray("ActOther"));
    AddActionToComboBox(&keyed, command);
    EXPECT_EQ(keyed.itemData(1).toByteArray(), QByteArray("ActKeyed"));

    QSignalSpy changes(&keyed, &QComboBox::currentIndexChanged);
    keyed.setCurrentIndex(0);
    changes.clear();
    command->setEnabled(false);
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(keyed.model())->item(1)->isEnabled());
    command->setEnabled(true);
    command->trigger();
    EXPECT_EQ(keyed.currentIndex(), 1);
    EXPECT_EQ(changes.count(), 1);
}

TEST(ComboBoxHelpersTest, ToolTipFillerEscapesAndBreaksLines)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    TComboToolTipFiller filler(&combo);
    filler.add(QStringLiteral("first"));
    filler.add(QStringLiteral("x < y\nnext"));
    filler.add(QStringLiteral("beyond the rows"));
    EXPECT_EQ(combo.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("<span>first</span>"));
    EXPECT_EQ(combo.itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("<span>x &lt; y<br>next</span>"));
}

} // namespace
