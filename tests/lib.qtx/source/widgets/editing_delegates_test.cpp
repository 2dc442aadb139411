#include "lib.qtx/source/widgets/editing_delegates.h"

#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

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

} // namespace

#include "editing_delegates_test.moc"
