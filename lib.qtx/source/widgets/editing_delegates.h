#pragma once

// Delegates that edit cells in place. TNumericSpinBoxDelegate wires the
// numeric spin box its subclasses create: the cell's range and default come
// from the numeric roles, and a cell with a numeric link drives its model
// live while the user turns the value (a revert sends the starting value
// back). TLineEditItemDelegate edits text in a TLineEdit whose history the
// dialog keeps per view and editor, with text variables on offer.
// TMaskEditItemDelegate edits text under an input mask. All paint like
// QStyledItemDelegate. Main thread only.

#include "lib.qtx/source/dialogs/item_views/item_delegates.h"

// Declares the line-edit menu pointers opaque for the meta-object system
// before this file's slot uses them.
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/widgets/line_edit_menu.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>

#include <memory>

class ANumericSpinBox;
class AVariablesRegistry;
class QAbstractItemView;
class TLineEdit;

// What a model hands out under k_roleNumericLink for a cell edited live.
class ANumericLink
{
public:
    explicit ANumericLink(QObject* target)
        : m_target(target)
    {
    }
    virtual ~ANumericLink() = default;

    // Answers whether live editing runs; *startValue gets the value to
    // restore on revert.
    virtual bool beginLiveEdit(ANumericSpinBox* editor, const QModelIndex& index, double* startValue) = 0;
    virtual void endLiveEdit() = 0;

    // Offers the slot _newValue(double).
    QObject* target() const { return m_target.data(); }

private:
    QPointer<QObject> m_target;
};
Q_DECLARE_METATYPE(ANumericLink*)

class TNumericSpinBoxDelegate : public THtmlItemDelegate
{
    Q_OBJECT

public:
    explicit TNumericSpinBoxDelegate(QAbstractItemView* view);
    ~TNumericSpinBoxDelegate() override;

    // Subclasses call it right after creating their spin box.
    void connectEditor(ANumericSpinBox* editor, const QModelIndex& index);

    void setMenuMode(bool on) { m_menuMode = on; }
    ANumericLink* numericLink() const { return m_link; }
    const QPersistentModelIndex& lastDoubleClicked() const { return m_lastDoubleClicked; }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void signalNewValue(double value);
    void signalCreatedEditor(QModelIndex index, ANumericSpinBox* editor);
    void signalMenuRequest(QModelIndex index);

private slots:
    void _EditorDestroyed(QObject* editor);
    void _CloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

private:
    ANumericLink* m_link = nullptr;
    double m_startValue = 0.0;
    QPersistentModelIndex m_lastDoubleClicked;
    bool m_menuMode = false;
};

class TLineEditItemDelegate : public THtmlItemDelegate
{
    Q_OBJECT

public:
    TLineEditItemDelegate(QAbstractItemView* view, bool canVariable, std::shared_ptr<AVariablesRegistry> variables);
    ~TLineEditItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Writes only a changed text; the text then joins the editor's history,
    // which the dialog stores.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    TLineEdit* currentEditor() const;
    // The key of the history in the dialog's configuration.
    static QString HistoryName(const QString& viewName, const QString& editorName);

signals:
    // Owners name the editor of the cell (its history is stored under it).
    void signalWantObjectName(QAbstractItemView* view, QModelIndex index, QString& name) const;

private slots:
    void _GrabContextData(TLineEdit* lineEdit, TLineEditMenuGerm* germ, AVariablesRegistryPtr* registry,
                          QObject** ppActionTarget, FLineEditMenuParts* parts);

private:
    std::shared_ptr<AVariablesRegistry> m_variables;
    mutable QString m_startText;
    bool m_canVariable;
    mutable QPointer<TLineEdit> m_editor;
};

class TMaskEditItemDelegate : public THtmlItemDelegate
{
public:
    TMaskEditItemDelegate(QAbstractItemView* view, const QString& inputMask);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QString m_inputMask;
    QAbstractItemView* m_view;
};
