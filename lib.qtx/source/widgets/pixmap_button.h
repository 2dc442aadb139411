#pragma once

// A button that paints a pixmap at a paint opacity; the base of the small
// hint buttons. Main thread only.

#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

class TPixmapButton : public QAbstractButton
{
    Q_OBJECT

public:
    TPixmapButton();
    explicit TPixmapButton(const QPixmap& pixmap);
    ~TPixmapButton() override;

    QPixmap pixmap() const { return m_pixmap; }
    // Stores the picture, fixes the size to it and repaints.
    void SetPixmap(const QPixmap& pixmap);
    float paintOpacity() const { return m_paintOpacity; }
    // Stores the opacity and repaints.
    void setPaintOpacity(float opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    float m_paintOpacity = 1;
};
