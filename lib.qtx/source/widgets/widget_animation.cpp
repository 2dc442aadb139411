#include "lib.qtx/source/widgets/widget_animation.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every byte: (to * weight + from * (256 - weight)) / 256. Each product
// fits in 16 bits, so eight bytes are mixed per vector multiply; the scalar
// tail mixes two bytes of a pixel per multiply the same way.
void BlendBytes(const uint8_t* from, const uint8_t* to, uint8_t* out, qsizetype count, int weight)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i toWeight = _mm_set1_epi16(short(weight));
    const __m128i fromWeight = _mm_set1_epi16(short(256 - weight));
    for (; i + 16 <= count; i += 16) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), toWeight),
                                                         _mm_mullo_epi16(_mm_unpacklo_epi8(f, zero), fromWeight)),
                                           8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), toWeight),
                                                          _mm_mullo_epi16(_mm_unpackhi_epi8(f, zero), fromWeight)),
                                            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    const uint32_t toWeight32 = uint32_t(weight);
    const uint32_t fromWeight32 = 256 - toWeight32;
    for (; i + 4 <= count; i += 4) {
        uint32_t f = 0;
        uint32_t t = 0;
        std::memcpy(&f, from + i, 4);
        std::memcpy(&t, to + i, 4);
        const uint32_t even = (((t & 0x00ff00ffu) * toWeight32 + (f & 0x00ff00ffu) * fromWeight32) >> 8) & 0x00ff00ffu;
        const uint32_t odd = (((t >> 8) & 0x00ff00ffu) * toWeight32 + ((f >> 8) & 0x00ff00ffu) * fromWeight32)
                             & 0xff00ff00u;
        const uint32_t mixed = even | odd;
        std::memcpy(out + i, &mixed, 4);
    }
    for (; i < count; ++i)
        out[i] = uint8_t((to[i] * toWeight32 + from[i] * fromWeight32) >> 8);
}

void BlendRows(const QImage& from, const QImage& to, QImage& frame, int weight)
{
    const qsizetype rowBytes = qsizetype(from.width()) * 4;
    for (int y = 0; y < from.height(); ++y)
        BlendBytes(from.constScanLine(y), to.constScanLine(y), frame.scanLine(y), rowBytes, weight);
}

} // namespace

TWidgetAnimation::TWidgetAnimation() = default;

TWidgetAnimation::~TWidgetAnimation()
{
    setTarget(nullptr);
}

void TWidgetAnimation::setTarget(QWidget* widget)
{
    if (m_target && m_target.data() != widget)
        m_target->removeEventFilter(this);
    if (widget)
        widget->installEventFilter(this);
    m_target = widget;
}

bool TWidgetAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target.data() && event->type() == QEvent::Hide)
        setTarget(nullptr);
    return QObject::eventFilter(watched, event);
}

void TWidgetAnimation::paint(QPainter* painter, const QRect& rect)
{
    if (m_running && m_durationMs > 0) {
        const QTime now = QTime::currentTime();
        // The day rolled over: the clock starts again.
        if (!m_startTime.isValid() || now < m_startTime)
            m_startTime = now;
        const int elapsed = m_startTime.msecsTo(now);
        if (elapsed < m_durationMs) {
            drawBlend(painter, rect, float(elapsed) / float(m_durationMs));
            return;
        }
    }
    m_running = false;
    drawBlend(painter, rect, 1);
}

bool TWidgetAnimation::canBlend() const
{
    // The rows of all three images are walked with the old image's
    // geometry: they must match in size and format.
    return m_fromImage.depth() == 32 && m_fromImage.size() == m_toImage.size()
           && m_fromImage.format() == m_toImage.format() && m_fromImage.bytesPerLine() == m_toImage.bytesPerLine()
           && m_frameImage.size() == m_toImage.size() && m_frameImage.format() == m_toImage.format();
}

void TWidgetAnimation::drawBlend(QPainter* painter, const QRect& rect, float progress)
{
    if (m_toImage.isNull() || m_fromImage.isNull() || !painter)
        return;
    if (m_frameImage.isNull() || m_frameImage.size() != m_toImage.size()
        || m_frameImage.format() != m_toImage.format())
        m_frameImage = m_toImage.copy();
    if (progress >= 1 || !canBlend()) {
        // The end of the fade, or images that cannot be mixed: the new look.
        m_frameImage = m_toImage;
    } else {
        const int weight = int(std::lround(progress * 256));
        BlendRows(m_fromImage, m_toImage, m_frameImage, weight);
    }
    painter->drawImage(rect, m_frameImage);
}
