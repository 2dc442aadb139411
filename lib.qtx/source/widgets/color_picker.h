#pragma once

// QtColorPicker: a push button that shows a colour swatch and a text and,
// when pressed, offers a pop-up of standard colours (with an entry for the
// system colour dialog). A caller that only wants the swatch switches the
// pop-up off and handles clicked() itself. Main thread only.

#include <QtGui/QColor>
#include <QtWidgets/QPushButton>

class QtColorPicker : public QPushButton
{
    Q_OBJECT

public:
    explicit QtColorPicker(QWidget* parent = nullptr);
    ~QtColorPicker() override;

    QColor currentColor() const { return m_color; }
    // Ignored for an invalid colour and for the current one; otherwise the
    // button shows it (its fixed text, else the colour's name) and emits
    // colorChanged.
    void setCurrentColor(const QColor& color);
    // Shown in place of the colour's name; empty: the name.
    void setFixedText(const QString& text);
    QString fixedText() const { return m_fixedText; }
    // The "More..." entry of the pop-up that opens the system colour dialog.
    void setColorDialogEnabled(bool enabled) { m_colorDialogEnabled = enabled; }
    bool colorDialogEnabled() const { return m_colorDialogEnabled; }
    // Pressing the button shows no pop-up.
    void setPopupSuppressed(bool suppressed) { m_popupSuppressed = suppressed; }
    bool popupSuppressed() const { return m_popupSuppressed; }

signals:
    void colorChanged(const QColor& color);

private:
    void showPopup();
    void updateLook();

    QColor m_color;
    QString m_fixedText;
    bool m_colorDialogEnabled = true;
    bool m_popupSuppressed = false;
};
