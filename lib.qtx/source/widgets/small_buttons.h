#pragma once

// Small building blocks of the program's windows, each a thin layer over a
// Qt class: a bare icon button, a caption line drawn like a menu section
// caption, a colour swatch, and a row of tool buttons the style draws as one
// segmented group. Main thread only.

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <optional>

class QToolButton;

// A 16-pixel icon that acts as a button (master-section frames).
class TIconButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool frameOnHover READ frameOnHover WRITE setFrameOnHover)

public:
    explicit TIconButton(QWidget* parent = nullptr);

    bool frameOnHover() const { return m_frameOnHover; }
    void setFrameOnHover(bool on) { m_frameOnHover = on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void signalMouseRightButtonPressed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_frameOnHover = false;
};

// A caption line with icon and text (backstage pages).
class TCaption : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)

public:
    explicit TCaption(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setIcon(const QIcon& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize captionSize() const;
};

// A fixed-size swatch of a colour, or a pastel rainbow when several colours
// are meant (plug-in window).
class TColoredBox : public QLabel
{
    Q_OBJECT

public:
    TColoredBox(QWidget* parent, const QSize& size);

    QColor color() const { return m_color; }
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_borderWidth; }
    bool severalColors() const { return m_severalColors; }

    void SetColor(const QColor& color);
    // Outline of 2 pixels from now on; no repaint of its own.
    void SetBorderColor(const QColor& color);
    void SetSeveralColors(bool several);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_borderColor;
    int m_borderWidth = 0;
    bool m_severalColors = false;
    std::optional<QBrush> m_rainbow;
};

// A row of tool buttons that the style draws as one segmented group, from
// the group hints set on each button at layout time.
class TToolButtonGroup : public QHBoxLayout
{
    Q_OBJECT

public:
    explicit TToolButtonGroup(QWidget* parent = nullptr);

    int groupStyle() const { return m_groupStyle; }
    void setGroupStyle(int style) { m_groupStyle = style; }
    bool isSplit() const { return m_split; }
    void setSplit(bool split) { m_split = split; }

    // Auto-raise goes off; a null button is ignored.
    void AddButton(QToolButton* button);

    void setGeometry(const QRect& rect) override;

private:
    int m_groupStyle = 0;
    bool m_split = false;
    bool m_buttonsChanged = false;
};
