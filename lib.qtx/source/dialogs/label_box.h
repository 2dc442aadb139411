#pragma once

// TLabelBox: a read-only text shown like a label with a button at its
// right-hand end, the base of selectors such as the preset box. The least
// form the dialog layer needs until the widget layer's line edit takes its
// place: no inner editing, menus or drops. Main thread only.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

class TLabelBox : public QWidget
{
    Q_OBJECT

public:
    explicit TLabelBox(QWidget* parent = nullptr);
    ~TLabelBox() override;

    // Rich text is shown as such (a bold title); plainText keeps what the
    // caller set without markup.
    void setText(const QString& text, const QString& plainText);
    const QString& text() const { return m_plainText; }
    QLabel* editor() const { return m_editor; }
    QToolButton* rightButton() const { return m_button; }

signals:
    // The button's rectangle in global coordinates.
    void signalRightButtonPressed(const QRect& rectButtonGlobal);

private:
    QLabel* m_editor = nullptr;
    QToolButton* m_button = nullptr;
    QString m_plainText;
};
