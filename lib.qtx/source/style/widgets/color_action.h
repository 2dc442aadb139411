#pragma once

// TColorAction: a tool-bar action that chooses a text or background colour
// and shows it as a band under its icon. Main thread only.

#include <QtGui/QColor>
#include <QtGui/QAction>

#include <functional>

class TColorAction : public QAction
{
    Q_OBJECT

public:
    // Asks the user for a colour; an invalid colour when he cancels.
    using TColorChooser = std::function<QColor(QWidget* parent, const QColor& current)>;

    TColorAction(QWidget* parent, bool background);

    const QColor& color() const { return m_color; }
    bool isBackground() const { return m_background; }
    void setColor(const QColor& color);

    // An empty chooser restores the colour dialog.
    static void SetColorChooser(TColorChooser chooser);

signals:
    void colorChanged(const QColor& color);

public slots:
    void chooseColor();

private:
    QWidget* m_parentWidget = nullptr;
    QColor m_color;
    bool m_background = false;
};
