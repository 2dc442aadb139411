#pragma once

// What the ribbon asks of a ribbon panel, a container that the docking
// layer implements: its kind, title and folded state, and the signals its
// controls are wired to.

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QAction;

class ARibbonPanel : public QWidget
{
    Q_OBJECT

public:
    // Layout kinds of a panel.
    enum EKind : int {
        ColumnFlow = 0,
        SpreadColumnFlow = 1,
        GroupsInRows = 2,
        Grid = 3,
    };

    explicit ARibbonPanel(QWidget* parent = nullptr) : QWidget(parent) {}

    virtual int panelKind() const = 0;
    virtual bool isFolded() const = 0;
    virtual QString title() const = 0;
    // Width the title row needs (title text, option button, title widget).
    virtual int titleWidth() const = 0;
    // Widths the panel needs at least; its last value bounds the content.
    virtual QList<int> requiredWidths() const { return {}; }
    // Records which of its actions are visible; run when the ribbon
    // unblocks its layout.
    virtual void recordVisibleActions() {}

public slots:
    virtual void _ChildComboCurrentIndexChange(int index) { Q_UNUSED(index); }

signals:
    void signalActionTriggered(QAction* action);
    void signalCanAutoHide();
    void signalHidedPopup();
};
