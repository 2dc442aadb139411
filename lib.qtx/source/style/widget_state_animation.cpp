#include "lib.qtx/source/style/widget_state_animation.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/modern_animator.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/tool_button_panel.h"
#include "lib.qtx/source/widgets/widget_animation.h"

#include <QtCore/QTime>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

constexpr char kAnimStateProperty[] = "_cm_AnimState";
constexpr char kAnimRectProperty[] = "_cm_AnimRect";

// Lowers the paint-nesting counter on every way out.
class TPaintNestingGuard
{
public:
    explicit TPaintNestingGuard(TStyleColors& colors)
        : m_colors(colors)
    {
        ++m_colors.paintNesting;
    }
    ~TPaintNestingGuard() { --m_colors.paintNesting; }
    TPaintNestingGuard(const TPaintNestingGuard&) = delete;
    TPaintNestingGuard& operator=(const TPaintNestingGuard&) = delete;

private:
    TStyleColors& m_colors;
};

bool TakesPartInHoverFade(const QStyleOption* option)
{
    switch (option->type) {
    case QStyleOption::SO_ToolButton:
    case QStyleOption::SO_Button:
    case QStyleOption::SO_GroupBox:
    case QStyleOption::SO_Header:
        return true;
    default:
        return qstyleoption_cast<const QStyleOptionComplex*>(option) != nullptr;
    }
}

template <typename TOption>
std::unique_ptr<QStyleOption> CopyAs(const QStyleOption* option)
{
    return std::make_unique<TOption>(*static_cast<const TOption*>(option));
}

// A copy of the option's full type; null for a type the fade cannot copy.
std::unique_ptr<QStyleOption> CopyOption(const QStyleOption* option)
{
    if (qstyleoption_cast<const QStyleOptionComboBox*>(option))
        return CopyAs<QStyleOptionComboBox>(option);
    if (qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        if (option->version == TStyleOptionSplitButton::Version)
            return CopyAs<TStyleOptionSplitButton>(option);
        if (option->version == TStyleOptionGroupButton::Version)
            return CopyAs<TStyleOptionGroupButton>(option);
        return CopyAs<QStyleOptionToolButton>(option);
    }
    if (qstyleoption_cast<const QStyleOptionButton*>(option))
        return CopyAs<QStyleOptionButton>(option);
    if (qstyleoption_cast<const QStyleOptionGroupBox*>(option))
        return CopyAs<QStyleOptionGroupBox>(option);
    if (qstyleoption_cast<const QStyleOptionHeader*>(option))
        return CopyAs<QStyleOptionHeader>(option);
    if (qstyleoption_cast<const QStyleOptionComplex*>(option))
        return CopyAs<QStyleOptionComplex>(option);
    if (qstyleoption_cast<const QStyleOptionFrame*>(option))
        return CopyAs<QStyleOptionFrame>(option);
    return nullptr;
}

void DrawElement(const QStyle* style, QPainter* painter, const QWidget* widget, EAnimatedKind kind, int element,
                 const QStyleOption* option)
{
    switch (kind) {
    case EAnimatedKind::Primitive:
        style->drawPrimitive(QStyle::PrimitiveElement(element), option, painter, widget);
        break;
    case EAnimatedKind::Control:
        style->drawControl(QStyle::ControlElement(element), option, painter, widget);
        break;
    case EAnimatedKind::Complex:
        style->drawComplexControl(QStyle::ComplexControl(element),
                                  qstyleoption_cast<const QStyleOptionComplex*>(option), painter, widget);
        break;
    }
}

QImage TransparentImage(const QSize& size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

bool paintAnimatedWidget(const QStyle* style, QPainter* painter, const QWidget* widget, EAnimatedKind kind,
                         int element, const QStyleOption* option)
{
    TStyleColors* colors = CurrentStyleColors();
    if (!colors || colors->paintNesting != 0 || !widget || !option || !style || !painter
        || !colors->animator->isEnabled())
        return false;
    const TPaintNestingGuard nesting(*colors);
    if (!widget->isEnabled())
        return false;
    TModernAnimator& animator = *colors->animator;
    auto* target = const_cast<QWidget*>(widget);

    if (TakesPartInHoverFade(option)) {
        const QVariant storedState = widget->property(kAnimStateProperty);
        const QRect storedRect = widget->property(kAnimRectProperty).toRect();
        const bool hadState = storedState.isValid();
        const int oldState = storedState.toInt();
        const int newState = int(option->state);
        if (!hadState || oldState != newState)
            target->setProperty(kAnimStateProperty, newState);
        if (!hadState || storedRect != widget->rect())
            target->setProperty(kAnimRectProperty, widget->rect());
        // The first animated paint only records where the widget stands.
        if (!hadState)
            return false;

        const int changed = oldState ^ newState;
        if (storedRect != widget->rect() || (changed & (QStyle::State_Enabled | QStyle::State_Active)))
            animator.removeAnimation(widget);

        if (changed & QStyle::State_MouseOver) {
            if (newState & QStyle::State_MouseOver)
                return false; // entering hover draws at once
            std::unique_ptr<QStyleOption> copy = CopyOption(option);
            if (!copy) {
                static std::atomic<bool> warned{false};
                WarnOnce(warned, "paintAnimatedWidget", 480);
                return false;
            }
            copy->rect.moveTo(0, 0);
            const qreal ratio = widget->devicePixelRatioF();
            QImage from = TransparentImage(option->rect.size(), ratio);
            QImage to = TransparentImage(option->rect.size(), ratio);
            {
                QPainter fromPainter(&from);
                if (TWidgetAnimation* running = animator.findAnimation(widget)) {
                    // Leaving again mid-fade starts from the picture shown now.
                    running->paint(&fromPainter, copy->rect);
                    animator.removeAnimation(widget);
                } else {
                    copy->state = QStyle::State(oldState);
                    DrawElement(style, &fromPainter, widget, kind, element, copy.get());
                }
            }
            {
                QPainter toPainter(&to);
                copy->state = option->state;
                DrawElement(style, &toPainter, widget, kind, element, copy.get());
            }
            auto* animation = new TWidgetAnimation;
            animation->setTarget(target);
            animation->setFromImage(from);
            animation->setToImage(to);
            animation->setDuration(kHoverFadeMs);
            animation->setStartTime(QTime::currentTime());
            animator.addAnimation(animation);
        }
    }

    if (TWidgetAnimation* animation = animator.findAnimation(widget)) {
        animation->paint(painter, option->rect);
        return true;
    }
    return false;
}
