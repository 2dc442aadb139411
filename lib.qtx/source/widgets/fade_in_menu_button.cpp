#include "lib.qtx/source/widgets/fade_in_menu_button.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtGui/QCursor>

namespace {

// Below this opacity the button is too faint to count as hovered.
constexpr float kHoverOpacity = 0.8f;
// Delay code of DelayedCall: 300 ms.
constexpr int kRecheckDelayCode = 1300;

} // namespace

TFadeInMenuButton::TFadeInMenuButton()
    : TPixmapButton(StyleImage(QStringLiteral("controls/menu/PopupHintButton 20")))
    , m_timeLine(400)
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_windowMode) {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    }
    setFade(0);
    show();
    connect(&m_timeLine, &QTimeLine::valueChanged, this, &TFadeInMenuButton::_FadeIn);
    connect(&m_timeLine, &QTimeLine::finished, this, &TFadeInMenuButton::_FadeInEnd);
    m_timeLine.start();
}

TFadeInMenuButton::~TFadeInMenuButton() = default;

void TFadeInMenuButton::setFade(float fade)
{
    if (m_windowMode)
        setWindowOpacity(fade);
    else
        setPaintOpacity(fade);
}

float TFadeInMenuButton::fade() const
{
    return m_windowMode ? float(windowOpacity()) : paintOpacity();
}

void TFadeInMenuButton::_FadeIn(double value)
{
    setFade(float(value));
}

void TFadeInMenuButton::_FadeInEnd()
{
}

void TFadeInMenuButton::enterEvent(QEnterEvent* event)
{
    TPixmapButton::enterEvent(event);
    DelayedCall(this, "_PostEnterEvent", 0);
}

void TFadeInMenuButton::_PostEnterEvent()
{
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    if (fade() >= kHoverOpacity)
        emit signalEntered(m_data, MapRectToGlobal(this, rect()));
    else
        DelayedCall(this, "_PostEnterEvent", kRecheckDelayCode);
}
