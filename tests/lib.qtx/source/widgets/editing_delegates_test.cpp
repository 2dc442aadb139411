#include "lib.qtx/source/widgets/editing_delegates.h"

#include "lib.qtx/source/application/variables_registry.h"
#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/item_views/table_view.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"
#include "lib.qtx/source/widgets/view_filter_field.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The model side of a live edit: records every value that reaches it.
class TLiveModel : public QStandardItemModel
{
    Q_OBJECT

public:
    using QStandardItemModel::QStandardItemModel;
    QList<double> received;

public slots:
    void _newValue(double value) { received << value; }
};

class TTestLink : public ANumericLink
{
public:
    TTestLink(QObject* target, bool accepts)
        : ANumericLink(target)
        , m_accepts(accepts)
    {
    }
    bool beginLiveEdit(ANumericSpinBox*, const QModelIndex&, double* startValue) override
    {
        *startValue = 7.0;
        return m_accepts;
    }
    void endLiveEdit() override { ++ended; }
    int ended = 0;

private:
    bool m_accepts;
};

class EditingDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setRowCount(2);
        model.setColumnCount(1);
        for (int row = 0; row < 2; ++row)
            model.setItem(row, new QStandardItem(QStringLiteral("%1").arg(row)));
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
    }

    TLiveModel model;
    QTableView view;
};

TEST_F(EditingDelegateTest, LiveEditRevertsToStartValueOnlyOnRevert)
{
    const struct {
        const char* name;
        bool accepts;
        QAbstractItemDelegate::EndEditHint hint;
        QList<double> received;
    } cases[] = {
        {"revert", true, QAbstractItemDelegate::RevertModelCache, {3.0, 7.0}},
        {"commit", true, QAbstractItemDelegate::SubmitModelCache, {3.0}},
        {"link refuses", false, QAbstractItemDelegate::RevertModelCache, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.received.clear();
        TTestLink link(&model, c.accepts);
        model.item(0)->setData(QVariant::fromValue<ANumericLink*>(&link), k_roleNumericLink);
        TNumericSpinBoxDelegate delegate(&view);
        auto* editor = new TNumericSpinBox(view.viewport());
        QSignalSpy created(&delegate, &TNumericSpinBoxDelegate::signalCreatedEditor);
        delegate.connectEditor(editor, model.index(0, 0));
        EXPECT_EQ(created.count(), 1);
        emit editor->signalNewValue(3.0);
        emit delegate.closeEditor(editor, c.hint);
        delete editor;
        EXPECT_EQ(model.received, c.received);
        EXPECT_EQ(link.ended, c.accepts ? 1 : 0);
    }
}

TEST_F(EditingDelegateTest, RangeAndValueLoadOnlyWithMinimumRole)
{
    TNumericSpinBoxDelegate delegate(&view);
    TNumericSpinBox editor;
    editor.setRange(0.0, 10.0);
    editor.setValue(4.0);
    model.item(0)->setData(99.0, Qt::EditRole);
    delegate.setEditorData(&editor, model.index(0, 0));
    EXPECT_DOUBLE_EQ(editor.value(), 4.0);

    model.item(1)->setData(-20.0, k_roleNumericMinimum);
    model.item(1)->setData(20.0, k_roleNumericMaximum);
    model.item(1)->setData(1.0, k_roleNumericDefault);
    model.item(1)->setData(15.0, Qt::EditRole);
    QSignalSpy values(&editor, &ANumericSpinBox::signalNewValue);
    delegate.setEditorData(&editor, model.index(1, 0));
    EXPECT_DOUBLE_EQ(editor.value(), 15.0);
    EXPECT_DOUBLE_EQ(editor.minimum(), -20.0);
    EXPECT_EQ(values.count(), 0);

    delegate.setModelData(&editor, &model, model.index(1, 0));
    EXPECT_DOUBLE_EQ(model.item(1)->data(Qt::EditRole).toDouble(), 15.0);
}

TEST_F(EditingDelegateTest, MenuModeTurnsPressesIntoMenuRequests)
{
    TNumericSpinBoxDelegate delegate(&view);
    delegate.setMenuMode(true);
    const QModelIndex index = model.index(0, 0);
    model.item(0)->setData(QColor(Qt::red), Qt::DecorationRole);
    QSignalSpy menus(&delegate, &TNumericSpinBoxDelegate::signalMenuRequest);
    const QRect cell = view.visualRect(index);
    QStyleOptionViewItem option;
    option.rect = cell;
    option.state = QStyle::State_Enabled;
    const auto press = [&](Qt::MouseButton button, int x) {
        const QPointF at(cell.left() + x, cell.center().y());
        QMouseEvent event(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
        return delegate.editorEvent(&event, &model, option, index);
    };

    EXPECT_TRUE(press(Qt::RightButton, 40));
    EXPECT_TRUE(press(Qt::LeftButton, 5));   // icon area
    EXPECT_FALSE(press(Qt::LeftButton, 25)); // editable text area
    EXPECT_EQ(menus.count(), 2);

    model.item(0)->setEditable(false);
    EXPECT_TRUE(press(Qt::LeftButton, 25));
    EXPECT_EQ(menus.count(), 3);
}

TEST_F(EditingDelegateTest, MaskEditorGetsMaskAndMinimumWidth)
{
    TMaskEditItemDelegate delegate(&view, QStringLiteral("99:99"));
    std::unique_ptr<QWidget> editor(delegate.createEditor(view.viewport(), QStyleOptionViewItem(), model.index(0, 0)));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->inputMask(), QStringLiteral("99:99"));
    EXPECT_EQ(line->minimumWidth(), 100);
}

// A table named "takes" inside a dialog; the owner names the editor "title".
class TLineEditDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setRowCount(2);
        model.setColumnCount(1);
        model.setItem(0, new QStandardItem(QStringLiteral("Intro")));
        model.setItem(1, new QStandardItem(QString()));
        view = new QTableView(&dialog);
        view->setObjectName(QStringLiteral("takes"));
        (new QVBoxLayout(&dialog))->addWidget(view);
        view->setModel(&model);
        delegate = std::make_unique<TLineEditItemDelegate>(view, true, nullptr);
        QObject::connect(delegate.get(), &TLineEditItemDelegate::signalWantObjectName, delegate.get(),
                         [](QAbstractItemView*, QModelIndex, QString& name) { name = QStringLiteral("title"); });
        dialog.addToHistory(TLineEditItemDelegate::HistoryName(QStringLiteral("takes"), QStringLiteral("title")),
                            QStringLiteral("Earlier"));
    }

    // Opens an editor on the row, sets the text, commits.
    void editRow(int row, const QString& text)
    {
        const QModelIndex index = model.index(row, 0);
        std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
        auto* lineEdit = qobject_cast<TLineEdit*>(editor.get());
        ASSERT_NE(lineEdit, nullptr);
        delegate->setEditorData(lineEdit, index);
        lineEdit->setText(text);
        delegate->setModelData(lineEdit, &model, index);
    }

    QStringList storedHistory() const
    {
        return dialog.historyFor(TLineEditItemDelegate::HistoryName(QStringLiteral("takes"), QStringLiteral("title")));
    }

    TDialog dialog;
    QStandardItemModel model;
    QTableView* view = nullptr;
    std::unique_ptr<TLineEditItemDelegate> delegate;
};

TEST_F(TLineEditDelegateTest, EditorIsNamedAndLoadsTheDialogHistory)
{
    const QModelIndex index = model.index(0, 0);
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    auto* lineEdit = qobject_cast<TLineEdit*>(editor.get());
    ASSERT_NE(lineEdit, nullptr);
    EXPECT_EQ(lineEdit->objectName(), QStringLiteral("title"));
    EXPECT_EQ(lineEdit->history(), QList<QString>{QStringLiteral("Earlier")});
    EXPECT_TRUE(lineEdit->hasEraseButton());
    EXPECT_TRUE(lineEdit->hasDropDownButton());
    EXPECT_TRUE(lineEdit->canVariable());
    EXPECT_EQ(delegate->currentEditor(), lineEdit);
    delegate->setEditorData(lineEdit, index);
    EXPECT_EQ(lineEdit->text(), QStringLiteral("Intro"));
}

TEST_F(TLineEditDelegateTest, ChangedTextIsWrittenAndJoinsTheStoredHistory)
{
    editRow(0, QStringLiteral("Outro"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Outro"));
    EXPECT_EQ(storedHistory(), QStringList({QStringLiteral("Outro"), QStringLiteral("Earlier")}));
}

TEST_F(TLineEditDelegateTest, UnchangedTextLeavesModelAndHistoryAlone)
{
    int writes = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&writes] { ++writes; });
    editRow(0, QStringLiteral("Intro"));
    editRow(1, QString());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(storedHistory(), QStringList{QStringLiteral("Earlier")});
}

TEST(LineEditDelegate, VariablesRegistryIsOfferedToTheEditorMenuOnlyWhenSet)
{
    QTableView view;
    QStandardItemModel model(1, 1);
    view.setModel(&model);
    const auto variables = std::make_shared<AVariablesRegistry>(QStringLiteral("take.wav"));
    struct TCase
    {
        AVariablesRegistryPtr given;
        bool offered;
    };
    for (const TCase& c : {TCase{nullptr, false}, TCase{variables, true}}) {
        TLineEditItemDelegate delegate(&view, false, c.given);
        std::unique_ptr<QWidget> editor(delegate.createEditor(view.viewport(), QStyleOptionViewItem(), model.index(0, 0)));
        auto* lineEdit = static_cast<TLineEdit*>(editor.get());
        AVariablesRegistryPtr registry;
        QObject* target = nullptr;
        emit lineEdit->signalWantLineEditMenuGerm(lineEdit, nullptr, &registry, &target, nullptr);
        EXPECT_EQ(registry, c.given);
        EXPECT_EQ(target, c.offered ? lineEdit : nullptr);
        EXPECT_FALSE(lineEdit->canVariable());
    }
}

TEST(ViewFilterField, TypingIntoTheLineEditFiltersTheTable)
{
    QStandardItemModel model(0, 1);
    for (const char* name : {"alpha", "beta", "gamma"})
        model.appendRow(new QStandardItem(QString::fromLatin1(name)));
    constexpr TViewColumnInfo kColumns[] = {{0, 0, 0, 0, TViewColumnInfo::Searchable, {}}, {-1, 0, 0, 0, 0, {}}};
    QWidget window;
    auto* field = new TLineEdit(&window);
    auto* table = new TTableView(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(table);
    SetViewFilterField(table->viewHelper(), field);
    table->viewHelper()->setModel(&model, nullptr, kColumns);
    window.show();
    EXPECT_TRUE(field->hasEraseButton());
    field->setText(QStringLiteral("mm"));
    EXPECT_EQ(table->model()->rowCount(), 1);
    field->setText(QString());
    EXPECT_EQ(table->model(), &model);
}

} // namespace

#include "editing_delegates_test.moc"
