#include "lib.qtx/source/widgets/audio_controls/gain_slider.h"

#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/widgets/audio_controls/slot_fader_hooks.h"
#include "lib.qtx/source/widgets/popup_text.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Half away from zero, as every position of the law is rounded.
int GainLawRound(double value)
{
    return int(std::lround(value));
}

int GainLawPosition(TGainSliderLaw law, double db, int minimumDb, int maximumDb)
{
    return std::clamp(GainLawRound(law(db, maximumDb, minimumDb)), 0, kGainSliderPositions - 1);
}

// The font of role 0: the registry's when it exists, the application's before.
QFont GainRulerFont(int variant)
{
    if (const TFontRegistry* registry = TFontRegistry::instance())
        return registry->font(0, variant);
    QFont font = QApplication::font();
    font.setBold(variant == TFontRegistry::Bold);
    return font;
}

} // namespace

TGainLawTable BuildGainLawTable(TGainSliderLaw law, int minimumDb, int maximumDb)
{
    // hi starts at the smallest gain and lo at the largest, so a position the
    // sweep never reaches keeps hi < lo and is left at 0.
    std::vector<double> hi(kGainSliderPositions, DbToGain(minimumDb, true));
    std::vector<double> lo(kGainSliderPositions, DbToGain(maximumDb));
    TGainLawTable table;
    table.gains.resize(kGainSliderPositions);

    for (double d = minimumDb; d <= maximumDb; d += std::max(std::fabs(d) * 0.00001, 0.000001)) {
        const int i = GainLawPosition(law, d, minimumDb, maximumDb);
        const double g = DbToGain(d);
        hi[i] = std::max(hi[i], g);
        lo[i] = std::min(lo[i], g);
    }

    double unityDistance = 0.0;
    for (int i = 0; i < kGainSliderPositions; ++i) {
        double step = (hi[i] - lo[i]) * 0.1;
        if (step == 0.0)
            step = 1.0;
        if (hi[i] >= lo[i]) {
            // The gain in the range whose position lies closest to a whole one.
            double best = lo[i];
            double bestOffset = 2.0;
            for (double h = lo[i]; h <= hi[i]; h += step) {
                const double o = law(GainToDb(h, minimumDb), maximumDb, minimumDb);
                const double offset = std::fabs(o - std::round(o));
                if (offset < bestOffset) {
                    bestOffset = offset;
                    best = h;
                }
            }
            table.gains[i] = best;
        }
        const double distance = std::fabs(table.gains[i] - 1.0);
        if (i == 0 || distance < unityDistance) {
            unityDistance = distance;
            table.unityPosition = i;
        }
    }
    table.gains[table.unityPosition] = 1.0;
    return table;
}

std::shared_ptr<const TGainLawTable> SharedGainLawTable(TGainSliderLaw law, int minimumDb, int maximumDb)
{
    using TKey = std::tuple<TGainSliderLaw, int, int>;
    static std::map<TKey, std::shared_ptr<const TGainLawTable>> tables;
    auto& table = tables[TKey(law, minimumDb, maximumDb)];
    if (!table)
        table = std::make_shared<const TGainLawTable>(BuildGainLawTable(law, minimumDb, maximumDb));
    return table;
}

// ---- AGainSliderHost

const double AGainSliderHost::kNoTable[1] = {0.0};

AGainSliderHost::AGainSliderHost(TGainSliderLaw law)
    : m_law(law)
{
}

AGainSliderHost::~AGainSliderHost() = default;

void AGainSliderHost::buildGainTable()
{
    m_table = SharedGainLawTable(m_law, m_minimumDb, m_maximumDb);
    m_gains = m_table->gains.constData();
    m_unityPosition = m_table->unityPosition;
}

double AGainSliderHost::normalizedPosition(int position) const
{
    const int u = m_unityPosition;
    if (position == u)
        return 0.5;
    if (position < u)
        return position * 0.5 / u;
    return (position - u) * 0.5 / (kGainSliderPositions - u) + 0.5;
}

int AGainSliderHost::positionOfGain(double gain) const
{
    // Unity is the table's exact 1.0, which the law may round onto the
    // neighbouring position when 0 dB falls halfway between two.
    if (gain == 1.0 && m_table)
        return m_unityPosition;
    return GainLawRound(m_law(GainToDb(gain, m_minimumDb), m_maximumDb, m_minimumDb));
}

int AGainSliderHost::pixelOfDb(double db, int span, int offset) const
{
    return offset
           + QStyle::sliderPositionFromValue(0, kGainSliderPositions - 1,
                                             GainLawRound(m_law(db, m_maximumDb, m_minimumDb)), span, true);
}

void AGainSliderHost::updateTicks(int sliderMoveRange)
{
    computeSliderTicks(sliderMoveRange);
    emit signalTicksUpdated();
    emit signalTicksUpdated(m_rulerHeight, sliderMoveRange);
}

bool AGainSliderHost::setRulerHeight(int height, int sliderMoveRange)
{
    if (height == m_rulerHeight)
        return false;
    m_rulerHeight = height;
    updateTicks(sliderMoveRange);
    return true;
}

void AGainSliderHost::onSliderValueSet(int, int) {}

bool AGainSliderHost::isTickLabelled(int, int)
{
    return true;
}

bool AGainSliderHost::isTicksUpdateSkipped(bool, int)
{
    return false;
}

void AGainSliderHost::computeSliderTicks(int sliderMoveRange)
{
    const int h = m_rulerHeight;
    if (h <= 10)
        return;
    const int r = sliderMoveRange;
    const int s = m_tickSpacing;
    m_ticks.fill(kNoTick, h);
    const int top = (h - r) / 2;
    const int first = std::max(top, s / 2 - 4);
    const int last = h - first;
    for (const int v : std::as_const(m_tickCandidates)) {
        if (v < m_minimumDb * 100 || v > m_maximumDb * 100)
            continue;
        const int y = pixelOfDb(v / 100.0, r, top);
        if (y > last || y < first || y < 0)
            continue;
        const int from = std::max(0, y - s / 2);
        const int to = std::min(h - 1, y + s / 2);
        bool taken = false;
        for (int row = from; row <= to && !taken; ++row)
            taken = m_ticks[row] != kNoTick;
        if (!taken && y < h)
            m_ticks[y] = v;
    }
}

bool AppendTickRange(QList<int>& list, int from, int to, int step, bool inDb)
{
    const int factor = inDb ? 100 : 1;
    for (int v = from; v >= to; v -= step) {
        if (!list.contains(v * factor))
            list.append(v * factor);
    }
    return true;
}

int DefaultTickSpacing()
{
    if (const TFontRegistry* registry = TFontRegistry::instance())
        return registry->lineHeight(0, 0) + 4;
    return QFontMetrics(QApplication::font()).height() + 4;
}

// ---- TGainSlider

TGainSlider::TGainSlider(QWidget* parent)
    : QSlider(parent)
    , m_name(QCoreApplication::translate("TGainSlider", "Gain"))
{
    setRange(0, kGainSliderPositions - 1);
    setMinimumSize(18, 100);
    setProperty("_cm_DarkBackground", true);
    setAttribute(Qt::WA_NoMousePropagation);
    if (QStyle* style = SliderStyleForAudio())
        setStyle(style);
    connect(this, &QAbstractSlider::valueChanged, this, &TGainSlider::_sliderChanged);
}

TGainSlider::~TGainSlider() = default;

void TGainSlider::setHost(AGainSliderHost* host)
{
    m_host = host;
    if (!host)
        return;
    connect(host, qOverload<>(&AGainSliderHost::signalTicksUpdated), this,
            qOverload<>(&TGainSlider::signalTicksUpdated));
    connect(host, qOverload<int, int>(&AGainSliderHost::signalTicksUpdated), this,
            qOverload<int, int>(&TGainSlider::signalTicksUpdated));
}

void TGainSlider::setPosition(int position)
{
    setValue(position);
    if (m_host)
        m_host->onSliderValueSet(position, m_channelIndex);
}

int TGainSlider::sliderMoveRange() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
}

void TGainSlider::updateTicks()
{
    if (m_host)
        m_host->updateTicks(sliderMoveRange());
}

void TGainSlider::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TGainSlider::_sliderChanged(int value)
{
    if (!m_host)
        return;
    m_host->onSliderValueChanged(value, m_channelIndex, m_unlinked);
    if (!m_valuePopup || !isVisible())
        return;
    const QString text = QCoreApplication::translate("General", "%1: %2")
                             .arg(m_name, LevelToString(m_host->gainAt(value), 1, 513));
    ShowPopupTextAt(text, this, mapToGlobal(QPoint(0, 0)), PopupTextAnchor::BelowRight, 0, 0, 1500, 0);
}

void TGainSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_host || m_host->isTicksUpdateSkipped(isVisible(), m_channelIndex))
        return;
    if (event->size().height() != event->oldSize().height())
        m_host->setRulerHeight(std::max(0, event->size().height()), sliderMoveRange());
}

void TGainSlider::paintEvent(QPaintEvent* event)
{
    if (!m_caption.isEmpty()) {
        QPainter painter(this);
        painter.setPen(GainSliderCaptionColor().lighter(150));
        painter.drawText(rect().adjusted(0, 2, 0, 0), Qt::AlignTop | Qt::AlignHCenter, m_caption);
    }
    QSlider::paintEvent(event);
}

// ---- TSliderRuler

TSliderRuler::TSliderRuler(QWidget* parent, bool labels, int side)
    : QWidget(parent)
    , m_side(side)
    , m_labels(labels)
{
    if (QStyle* style = SliderStyleForAudio())
        setStyle(style);
    m_tickLength = style()->pixelMetric(QStyle::PixelMetric(0xF000000D), nullptr, this);
    updateMinimumWidth();
}

TSliderRuler::~TSliderRuler() = default;

void TSliderRuler::setHost(AGainSliderHost* host)
{
    m_host = host;
    if (host)
        connect(host, qOverload<>(&AGainSliderHost::signalTicksUpdated), this, qOverload<>(&QWidget::update));
}

void TSliderRuler::setReserveLabelWidth(bool reserve)
{
    m_reserveLabelWidth = reserve;
    updateMinimumWidth();
}

void TSliderRuler::updateMinimumWidth()
{
    const int labelWidth =
        m_labels || m_reserveLabelWidth ? QFontMetrics(GainRulerFont(0)).horizontalAdvance(QStringLiteral("- 0,025")) : 0;
    setMinimumWidth(m_tickLength + labelWidth);
}

void TSliderRuler::paintEvent(QPaintEvent*)
{
    if (!m_host)
        return;
    QPainter painter(this);
    const QColor color = GainRulerColor();
    painter.setPen(color);
    painter.setBrush(color);
    const QFont regular = GainRulerFont(0);
    const QFont zeroFont = GainRulerFont(1);
    painter.setFont(regular);
    const int fh = QFontMetrics(regular).height();
    const QList<int>& ticks = m_host->ticks();
    const int rows = std::min<int>(height(), int(ticks.size()));
    const int w = width();
    for (int y = 0; y < rows; ++y) {
        const int v = ticks[y];
        if (v == kNoTick)
            continue;
        const bool labelled = m_host->isTickLabelled(v, m_side);
        const int length = labelled ? m_tickLength : m_tickLength / 2;
        if (m_side == Right) {
            painter.drawLine(w - length, y, w, y);
        } else {
            const int shift = !labelled && m_side == Centred ? length / 2 : 0;
            painter.drawLine(shift, y, shift + length - 1, y);
        }
        if (!m_labels || !labelled)
            continue;
        QRect textRect(QPoint(0, y - fh / 2 - 2), QPoint(w, y + fh / 2 - 2));
        if (m_side == Left)
            textRect.setLeft(textRect.left() + m_tickLength);
        else if (m_side == Right)
            textRect.setRight(textRect.right() - m_tickLength);
        painter.setFont(v == 0 ? zeroFont : regular);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, DoubleToString(v / 100.0, 560));
    }
}
