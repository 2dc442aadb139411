#pragma once

// TMenuCaption: the coloured section caption that menus and caption widgets
// draw along their top edge (a horizontal strip with an optional icon at the
// right) or their left edge (text turned to run upward). With placement 1
// the caption lives in the widget's contents margin, which it reserves.
// Main thread only.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>

class QWidget;

// The background of a caption kind and its shape parameter.
struct TCaptionColors
{
    QColor first;
    QColor second;
    float parameter = 0.0f;
};
// Kinds: 1 no background, 2 black at alpha 20, 3 "Blue", 5 "Orange",
// 6 "Turquoise", 7 "Red", 8 "Green", 9 "Purple", any other "Gray"; all flat.
TCaptionColors CaptionColors(int kind, int orientation);

// The scheme's "Gradient Colors" by name, installed by the style; until then
// the scheme's default colours.
void SetCaptionGradientColorSource(std::function<QColor(const QString& name)> source);
QColor CaptionGradientColor(const QString& name);

class TMenuCaption
{
public:
    enum EOrientation : int32_t {
        NoCaption = -1,
        Horizontal = 0, // strip along the top
        Vertical = 1,   // strip along the left, text running upward
    };

    TMenuCaption(QWidget* widget, int placement);

    void setWithIcon(int kind, int orientation, const QString& text, const QIcon& icon);
    void set(int orientation, const QString& text, int kind);
    void setHorizontal(const QIcon& icon, const QString& text, int kind);
    // The current text, icon and orientation as kind 1.
    void setPlain();
    // No caption; the widget gets its whole area back.
    void clear();
    // From the owner's paint event.
    void paint();

    const QString& text() const { return m_text; }
    int kind() const { return m_kind; }
    int orientation() const { return m_orientation; }
    const QSize& captionSize() const { return m_captionSize; }
    const QSize& iconSize() const { return m_iconSize; }
    const QColor& color1() const { return m_color1; }
    const QColor& color2() const { return m_color2; }
    bool lightText() const { return m_lightText; }

private:
    QString m_text;
    int32_t m_kind = 0;
    QIcon m_icon;
    QSize m_iconSize;
    QColor m_color1;
    QColor m_color2;
    int32_t m_fillShape = 3;
    float m_shapeParameter = 0.6f;
    int32_t m_orientation = NoCaption;
    QWidget* m_widget;
    QSize m_captionSize;
    int32_t m_placement;
    bool m_lightText = true;
};
