#include "lib.qtx/source/style/widget_state_animation.h"

#include "lib.qtx/source/style/schemes/modern_animator.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/widgets/widget_animation.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtGui/QPainter>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionButton>

namespace {

const QColor kHovered(200, 0, 0);
const QColor kNormal(0, 0, 200);

// A button panel in one colour per state, offered to the fade first as
// the application style's panel rule does.
class TFlatPanelStyle : public QProxyStyle
{
public:
    TFlatPanelStyle()
        : QProxyStyle(QStringLiteral("fusion"))
    {
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelButtonCommand) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (paintAnimatedWidget(this, painter, widget, EAnimatedKind::Primitive, element, option))
            return;
        ++plainPaints;
        painter->fillRect(option->rect, option->state & State_MouseOver ? kHovered : kNormal);
    }
    mutable int plainPaints = 0;
};

class WidgetStateAnimation : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        button.resize(40, 20);
        animator().setEnabled(true);
    }
    void TearDown() override
    {
        animator().removeAnimation(&button);
        animator().setEnabled(true);
        StyleFixture::TearDown();
    }
    static TModernAnimator& animator() { return *CurrentStyleColors()->animator; }

    QImage paint(bool hovered)
    {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.rect = button.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, &button);
        return image;
    }
    static QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    TFlatPanelStyle style;
    QPushButton button;
};

TEST_F(WidgetStateAnimation, OnlyLeavingHoverFadesAndTheFadeEndsOnItsTarget)
{
    EXPECT_EQ(centre(paint(false)), kNormal) << "the first paint draws at once";
    EXPECT_TRUE(button.property("_cm_AnimState").isValid());
    EXPECT_FALSE(animator().hasAnimations());
    EXPECT_EQ(centre(paint(true)), kHovered) << "entering hover draws at once";
    EXPECT_FALSE(animator().hasAnimations());

    const int plainBefore = style.plainPaints;
    const QColor start = centre(paint(false));
    TWidgetAnimation* fade = animator().findAnimation(&button);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), kHoverFadeMs);
    EXPECT_TRUE(animator().isTicking());
    EXPECT_EQ(style.plainPaints, plainBefore + 2) << "the old and the new look, drawn once each";
    EXPECT_GT(start.red(), start.blue()) << "the fade starts near the hovered look";

    fade->setStartTime(QTime::currentTime().addMSecs(-kHoverFadeMs / 2));
    const QColor middle = centre(paint(false));
    EXPECT_NEAR(middle.red(), 100, 12);
    EXPECT_NEAR(middle.blue(), 100, 12);

    fade->setStartTime(QTime::currentTime().addMSecs(-kHoverFadeMs - 10));
    EXPECT_EQ(centre(paint(false)), kNormal) << "exactly the target once over";
    EXPECT_FALSE(fade->isRunning());
}

TEST_F(WidgetStateAnimation, LeavingAgainStartsFromTheRunningPicture)
{
    paint(false);
    paint(true);
    paint(false);
    TWidgetAnimation* first = animator().findAnimation(&button);
    ASSERT_NE(first, nullptr);
    first->setStartTime(QTime::currentTime().addMSecs(-kHoverFadeMs / 2));
    paint(true);
    const QColor restart = centre(paint(false));
    TWidgetAnimation* second = animator().findAnimation(&button);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(restart.red(), 100, 12) << "the half-blended picture, not the hovered look";
}

TEST_F(WidgetStateAnimation, ResizingStopsTheFade)
{
    paint(false);
    paint(true);
    paint(false);
    ASSERT_NE(animator().findAnimation(&button), nullptr);
    button.resize(60, 20);
    EXPECT_EQ(centre(paint(false)), kNormal);
    EXPECT_EQ(animator().findAnimation(&button), nullptr);
}

TEST_F(WidgetStateAnimation, AFadeOnAnotherWidgetEndsTheRunningOne)
{
    QPushButton other;
    other.resize(40, 20);
    paint(false);
    paint(true);
    paint(false);
    TWidgetAnimation* first = animator().findAnimation(&button);
    ASSERT_NE(first, nullptr);
    auto* second = new TWidgetAnimation;
    second->setTarget(&other);
    animator().addAnimation(second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    animator().removeAnimation(&other);
}

TEST_F(WidgetStateAnimation, DisabledAnimatorOrWidgetWritesNothing)
{
    animator().setEnabled(false);
    paint(false);
    paint(true);
    paint(false);
    EXPECT_FALSE(button.property("_cm_AnimState").isValid());
    EXPECT_FALSE(animator().hasAnimations());

    animator().setEnabled(true);
    button.setEnabled(false);
    paint(false);
    EXPECT_FALSE(button.property("_cm_AnimState").isValid());
}

} // namespace
