#pragma once

// ASpinBox: the base of the program's spin boxes, a QAbstractSpinBox that is
// also a controllable parameter, so remote controllers and shortcuts can
// step it. It wraps, accelerates held keys and does not track the keyboard;
// Return and Enter go on to the dialog's default button. Its size hints come
// from the text its subclass names and are computed once until the layout
// changes. Main thread only.

#include "lib.qtx/source/application/controllable_parameter.h"

#include <QtCore/QSize>
#include <QtWidgets/QAbstractSpinBox>

class QAction;
class QMenu;

class ASpinBox : public QAbstractSpinBox, public TControllableParameter
{
    Q_OBJECT

public:
    // Controller kind whose movements step ten times as far.
    static constexpr int kCoarseControllerKind = 2;

    explicit ASpinBox(QWidget* parent = nullptr);
    ~ASpinBox() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The next size hints are computed afresh (after a range or format change).
    void invalidateSizeHints();

    // A relative movement x of a controller steps by x (ten times x for the
    // coarse kind), rounded half away from zero.
    void moveByController(double x, int kind);

    // --- virtual operations, in slot order ---
    // Text whose width sets the size hint.
    virtual QString sizeHintText() const = 0;
    // Adds actions at the top of the context menu; true asks for a separator below them.
    virtual bool extendContextMenu(QMenu* menu);
    // Handles a chosen action added by extendContextMenu; true when handled.
    virtual bool handleContextMenuAction(QAction* action);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    StepEnabled stepEnabled() const override;

private:
    QSize computeHint(bool minimum) const;

    // (-1, -1) until computed.
    mutable QSize m_sizeHint{-1, -1};
    mutable QSize m_minimumSizeHint{-1, -1};
};
