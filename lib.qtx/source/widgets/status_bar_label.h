#pragma once

// A field of the editors' status bars: a text beside an optional icon that
// reports clicks with the window's action registry instead of behaving like
// a push button, and never narrows, so the bar does not jitter while the
// text changes. Main thread only.

#include <QtWidgets/QToolButton>

class TActionRegistry;

class TStatusBarLabel : public QToolButton
{
    Q_OBJECT

public:
    enum EClickable : int {
        NotClickable = 0,
        LeftClickable = 0x1,
        RightClickable = 0x2,
    };

    // clickableButtons: EClickable bits; 0 makes a passive label.
    TStatusBarLabel(QWidget* parent, int clickableButtons, const TActionRegistry* registry);
    ~TStatusBarLabel() override;

    QSize sizeHint() const override;

signals:
    void signalLeftClick(const TActionRegistry* registry);
    void signalRightClick(const TActionRegistry* registry);
    void signalAnyClick(const TActionRegistry* registry);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_clickableButtons = 0;
    const TActionRegistry* m_registry = nullptr; // not owned
    Qt::MouseButtons m_pressedButtons;
    mutable int m_widestWidth = 0;
};
