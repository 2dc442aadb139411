#pragma once

// TLabelBox: a read-only text shown like a label inside a field frame, with
// a button at its right-hand end; the base of selectors such as the preset
// box. Clicks on the text act like presses of the button (the anchor moved
// to the cursor), a quick left click is also reported as such, and a double
// click is reported; the text is never edited and keeps no history. It
// stays in the dialog layer, below the widget layer's line edit whose
// read-only form it mirrors. Main thread only.

#include <QtCore/QElapsedTimer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QLabel;
class QMenu;
class QToolButton;

class TLabelBox : public QWidget
{
    Q_OBJECT

public:
    // A press released sooner than this is a quick click.
    static constexpr int kQuickClickMs = 200;

    explicit TLabelBox(QWidget* parent = nullptr);
    // Invalid colours keep the palette's base colours.
    TLabelBox(QWidget* parent, const QColor& activeBase, const QColor& inactiveBase);
    ~TLabelBox() override;

    // The arrow of drop-down buttons, 16 device-independent pixels square.
    static QPixmap DropDownArrow();

    // Rich text is shown as such (a bold title); plainText keeps what the
    // caller set without markup.
    void setText(const QString& text, const QString& plainText);
    void setText(const QString& text) { setText(text.toHtmlEscaped(), text); }
    const QString& text() const { return m_plainText; }
    QLabel* editor() const { return m_editor; }
    QToolButton* rightButton() const { return m_button; }
    // A null icon hides the button; answers the button when shown.
    QToolButton* setRightButtonIcon(const QIcon& icon);
    QIcon rightButtonIcon() const;
    // The button's global rectangle, stretched to the box's height; moved
    // puts its left edge half its width right of the cursor.
    QRect rightButtonRect(bool moved) const;
    // Where a menu opened from the anchor goes: below it, right edges
    // aligned, kept on the anchor's screen; an invalid anchor stands for the
    // box's bottom edge at the cursor.
    QPoint menuPosition(const QRect& anchor, QMenu* menu) const;

signals:
    // The button's rectangle in global coordinates.
    void signalRightButtonPressed(const QRect& rectButtonGlobal);
    void signalLeftButtonPressed(const QRect& rectButtonGlobal);
    void signalDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    QLabel* m_editor = nullptr;
    QToolButton* m_button = nullptr;
    QString m_plainText;
    QElapsedTimer m_pressTimer;
};
