#include "lib.qtx/source/style/widgets/spin_progress.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/style/colors/color_catalogue_table.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>

namespace {

TSpinProgress::TRateGroupSource& RateGroupSource()
{
    static TSpinProgress::TRateGroupSource source;
    return source;
}

TSubject<void()>* SpinnerRateGroup()
{
    if (const auto& source = RateGroupSource())
        return &source(20);
    if (TGuiApplication* application = TheGuiApplication())
        return &application->masterTimer().rateGroup(20);
    return nullptr;
}

} // namespace

void TSpinProgress::setRateGroupSource(TRateGroupSource source)
{
    RateGroupSource() = std::move(source);
}

TSpinProgress::TSpinProgress(bool activeColours)
    : QWidget(nullptr)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setActiveColours(activeColours);
}

TSpinProgress::~TSpinProgress()
{
    m_timerConnection.disconnect();
}

void TSpinProgress::setActiveColours(bool active)
{
    m_activeColours = active;
    QColor colour;
    if (const TStyleColors* colours = CurrentStyleColors())
        colour = colours->color(active ? EStyleColor::Tabs_SpinWheelActiveTab
                                       : EStyleColor::Tabs_SpinWheelInactiveTab);
    setColour(colour);
}

void TSpinProgress::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void TSpinProgress::setSide(int side)
{
    m_side = side;
    updateGeometry();
}

bool TSpinProgress::isSpinning() const
{
    return m_timerConnection.isConnected();
}

QSize TSpinProgress::sizeHint() const
{
    return {m_side, m_side};
}

void TSpinProgress::_StartSpinning()
{
    m_angle = 0;
    if (!isSpinning())
        if (TSubject<void()>* group = SpinnerRateGroup())
            m_timerConnection = group->observe<&TSpinProgress::tick>(this);
}

void TSpinProgress::_StopSpinning()
{
    if (isSpinning())
        m_timerConnection.disconnect();
    update();
}

void TSpinProgress::tick()
{
    m_angle = (m_angle + 30) % 360;
    update();
}

void TSpinProgress::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        setActiveColours(m_activeColours);
    QWidget::changeEvent(event);
}

void TSpinProgress::hideEvent(QHideEvent* event)
{
    _StopSpinning();
    QWidget::hideEvent(event);
}

void TSpinProgress::paintEvent(QPaintEvent*)
{
    if (m_hideWhenIdle && !isSpinning())
        return;
    const int side = std::min(width(), height());
    if (side <= 0)
        return;
    const QString key = QStringLiteral("TSpinProgress-%1-%2-%3").arg(m_angle).arg(side).arg(m_colour.rgba());
    QPixmap frame;
    if (!QPixmapCache::find(key, &frame)) {
        frame = QPixmap(side, side);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double inner = side * 0.5 * 0.35;
        const double length = side * 0.5 - inner;
        const double spokeWidth = length * 0.3;
        const double radius = spokeWidth * 0.5;
        const QPointF centre = QRectF(rect()).center();
        for (int i = 0; i < 12; ++i) {
            QColor spoke = m_colour;
            spoke.setAlphaF(float(1.0 - i / 12.0));
            painter.setBrush(spoke);
            painter.save();
            painter.translate(centre);
            painter.rotate(m_angle - 30 * i);
            painter.drawRoundedRect(QRectF(-spokeWidth / 2, -(length + inner), spokeWidth, length), radius, radius);
            painter.restore();
        }
        painter.end();
        QPixmapCache::insert(key, frame);
    }
    QPainter(this).drawPixmap(0, 0, frame);
}
