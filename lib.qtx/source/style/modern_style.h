#pragma once

// TModernStyle: the widget style of the whole application, a proxy of
// "fusion" that gives widgets the palettes of their kind and hints, answers
// style hints, supplies standard icons from the named-icon set and greys
// disabled icons in the scheme's range. All state lives in the current
// style colours. Higher widgets are known by class name only. Main thread
// only.

#include <QtCore/QByteArray>
#include <QtGui/QColor>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOption>

class QAbstractButton;
class QComboBox;

// Raised on the calling thread (TScopedStateTag) while dialog buttons must
// take the Windows order.
struct kForceWindowsButtonLayout
{
};

// The record of the named colour query (style hint SH_CustomBase + 1).
class TNamedColorHintReturn : public QStyleHintReturn
{
public:
    TNamedColorHintReturn(const QByteArray& category, const QByteArray& name, const QColor& defaultColor)
        : QStyleHintReturn(1, SH_Default)
        , category(category)
        , name(name)
        , defaultColor(defaultColor)
    {
    }
    QByteArray category;
    QByteArray name;
    QColor defaultColor;
    bool found = false;
};

inline constexpr QStyle::StyleHint kNamedColorHint = QStyle::StyleHint(QStyle::SH_CustomBase + 1);
inline constexpr QStyle::StyleHint kCustomFlagHint = QStyle::StyleHint(QStyle::SH_CustomBase + 2);

// The rounded mask of a panel frame or its title bar: the whole widget
// rounded by the outer radius, united with a strip along the bottom rounded
// by the inner one (square with squareBottom). The style sets it on every
// resize of those widgets.
void SetRoundedPanelMask(QWidget* widget, qreal outer, qreal inner, bool squareBottom);

class TModernStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TModernStyle();
    ~TModernStyle() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void polish(QPalette& palette) override;
    void polish(QApplication* application) override;
    void polish(QWidget* widget) override;
    void unpolish(QApplication* application) override;
    void unpolish(QWidget* widget) override;
    QPalette standardPalette() const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;

    // Metrics and geometry (modern_style_metrics.cpp).
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    // Primitive elements (modern_style_primitives.cpp).
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // Controls (modern_style_controls.cpp).
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // Complex controls (modern_style_complex.cpp).
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& position, const QWidget* widget = nullptr) const override;
};

// The disabled look of an icon image: every pixel a grey of its luminance
// mapped into the range dark to light, alpha kept.
QImage DisabledIconImage(const QImage& source, int dark, int light);

// Widget utilities; each does nothing for a null object.
void UseStandardBackground(QObject* object);
void UsePluginWindowBackground(QObject* object);
void ApplyApplicationPalette(QWidget* widget);
void MarkButtonsFixedIconColor(QObject* object);
QList<QAbstractButton*> FindChildButtons(QObject* object, Qt::FindChildOptions options = Qt::FindChildrenRecursively);
// The nearest combo box among the ancestors within the widget's window.
QComboBox* ParentComboBox(QWidget* widget);
bool StyleAnimationsEnabled();
void CopyCurrentColorGroup(QPalette& target, const QWidget* widget);
// The icon recoloured for the widget by the application's theme-aware rule;
// the widgets library owns that rule: until it is there, the icon as it is.
QIcon MakeThemeAwareIcon(const QIcon& icon, const QWidget* widget, int variant);

// After the scheme id changed: flush the icon caches, rebuild the colours,
// re-polish every widget.
void RefreshColorScheme();
// Re-polishes the application and every widget with the style's standard
// palette, refreshes action icons and repaints.
void BroadcastStyleChange();
