#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_text.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTimeBoxClockFlags = 961;     // clock: hours, minutes, seconds, milliseconds
constexpr int kTimeBoxSecondsFlags = 449;   // clock: hours, minutes, seconds
constexpr int kTimeBoxSamplesFlags = 965;   // clock with samples
constexpr int kTimeBoxFramesOnly = 0x1000000;
constexpr int kTimeBoxSubFormatMask = 0x3C0000;
constexpr int kTimeBoxSubFormatMs = 0x180000; // sub-format 6: frames of one millisecond
constexpr uint32_t kTimeBoxTicksShown = 0x80000000u;
constexpr int kTimeBoxCountFromOne = 0x400000;
constexpr int kTimeBoxEditingForm = 0x104000;
constexpr int kTimeBoxPlainForm = 0x400;

enum class ETimeBoxStyle { Clock, Timecode, Samples, Bars, None };

ETimeBoxStyle TimeBoxStyle(int flags)
{
    if (flags & kTimeTimecode)
        return ETimeBoxStyle::Timecode;
    if (flags & kTimeClock)
        return ETimeBoxStyle::Clock;
    if (flags & kTimeSamples)
        return ETimeBoxStyle::Samples;
    if (flags & kTimeBarsBeats)
        return ETimeBoxStyle::Bars;
    return ETimeBoxStyle::None;
}

double TimeBoxRoundHalfAway(double x)
{
    return std::round(x);
}

bool SameTimeMetrics(const TTimeFormatContext& a, const TTimeFormatContext& b)
{
    return a == b && a.frameLength() == b.frameLength();
}

} // namespace

TTimeSpinBox::TTimeSpinBox(QWidget* parent)
    : ANumericSpinBox(parent)
{
    setRange(0.0, 86'400'000.0);
    updateLayout();
    setValue(0.0);
}

TTimeSpinBox::~TTimeSpinBox() = default;

bool TTimeSpinBox::isEditing() const
{
    return hasFocus() || !selectOnlyWhenFocused();
}

void TTimeSpinBox::computeEffectiveFlags()
{
    m_effectiveFlags = m_storedFlags;
    if (TimeBoxStyle(m_storedFlags) != ETimeBoxStyle::Clock)
        return;
    const double m = std::max(std::abs(minimum()), maximum());
    const double rate = m_metrics.sampleRate();
    if (m / (rate * 3600.0) < 1.0)
        m_effectiveFlags &= ~kHoursSection;
    if (m / (rate * 60.0) < 1.0)
        m_effectiveFlags &= ~kMinutesSection;
    if (m / rate < 1.0)
        m_effectiveFlags &= ~kSecondsSection;
}

int TTimeSpinBox::barsFlagsForContext() const
{
    switch (m_timeContext) {
    case k_audioPosition:
        return int(0x80400008u);
    case k_timeRange:
        return int(0x80800008u);
    default:
        return int(0x80000008u);
    }
}

void TTimeSpinBox::setFormat(EFormat format)
{
    m_format = format;
    switch (format) {
    case k_notPredefined:
        break;
    case k_clock_sec:
        _SetTimeFormat(kTimeBoxSecondsFlags, TTimeFormatContext(1.0));
        break;
    case k_clock_sec_ms:
        _SetTimeFormat(kTimeBoxClockFlags, TTimeFormatContext(1.0));
        break;
    case k_clock_sec_ms_smp:
        _SetTimeFormat(kTimeBoxSamplesFlags, m_metrics);
        break;
    case k_timeCode:
        m_storedFlags = m_effectiveFlags = 0x180002;
        break;
    case k_timeCodeCd:
        m_storedFlags = m_effectiveFlags = 0x140002;
        m_metrics.setSampleRate(44100.0);
        m_metrics.setFrameRate(75.0);
        break;
    case k_samples:
        m_storedFlags = m_effectiveFlags = kTimeSamples;
        break;
    case k_bars:
        m_storedFlags = m_effectiveFlags = barsFlagsForContext();
        break;
    case k_clock_ms:
    default:
        _SetTimeFormat(kTimeBoxClockFlags, TTimeFormatContext(1000.0));
        break;
    }
    updateLayout();
}

void TTimeSpinBox::setTimeContext(ETimeContext context)
{
    m_timeContext = context;
    if (!m_formatLocked && TimeBoxStyle(m_effectiveFlags) == ETimeBoxStyle::Bars) {
        m_storedFlags = m_effectiveFlags = barsFlagsForContext();
        updateLayout();
    }
}

void TTimeSpinBox::setTimeFormatRecord(const TTimeFormat& record)
{
    m_format = k_notPredefined;
    _SetTimeFormat(int(record.flags), record.metrics);
}

void TTimeSpinBox::_SetTimeFormat(int flags, const TTimeFormatContext& metrics)
{
    if (SameTimeMetrics(metrics, m_metrics) && flags == m_effectiveFlags)
        return;
    const double current = value();
    const double ratio = metrics.sampleRate() / m_metrics.sampleRate();
    m_metrics = metrics;
    if ((flags & kTimeTimecode) && (flags & kTimeBoxSubFormatMask) == kTimeBoxSubFormatMs)
        m_metrics.setFrameRate(1000.0);
    setMinimum(minimum() * ratio);
    setMaximum(maximum() * ratio);
    if (hasDefaultValue())
        setDefaultValue(defaultMenuValue() * ratio);
    if (!m_formatLocked) {
        m_storedFlags = flags;
        if (TimeBoxStyle(flags) == ETimeBoxStyle::Bars)
            m_storedFlags = barsFlagsForContext();
        m_effectiveFlags = m_storedFlags;
    }
    updateLayout();
    setValue(ratio * current);
    invalidateSizeHints();
    updateGeometry();
}

int TTimeSpinBox::milliseconds() const
{
    return int(TimeBoxRoundHalfAway(double(int64Value()) * 1000.0 / m_metrics.sampleRate()));
}

void TTimeSpinBox::setMilliseconds(int ms)
{
    setInt64Value(qint64(TimeBoxRoundHalfAway(double(ms) * m_metrics.sampleRate() * 0.001)));
}

double TTimeSpinBox::minMilliseconds() const
{
    return minimum() * 1000.0 / m_metrics.sampleRate();
}

double TTimeSpinBox::maxMilliseconds() const
{
    return maximum() * 1000.0 / m_metrics.sampleRate();
}

double TTimeSpinBox::defMilliseconds() const
{
    return defaultMenuValue() * 1000.0 / m_metrics.sampleRate();
}

void TTimeSpinBox::setMinMilliseconds(double ms)
{
    setMinimum(ms * m_metrics.sampleRate() * 0.001);
}

void TTimeSpinBox::setMaxMilliseconds(double ms)
{
    setMaximum(ms * m_metrics.sampleRate() * 0.001);
}

void TTimeSpinBox::setDefMilliseconds(double ms)
{
    setDefaultValue(ms * m_metrics.sampleRate() * 0.001);
}

void TTimeSpinBox::updateLayout()
{
    computeEffectiveFlags();
    clearSections();
    if (!isEditing()) {
        finishSections();
        return;
    }
    setPreferredFocusSection(INT_MAX);
    if (showPlusSign() || minimum() < 0.0 || maximum() < 0.0) {
        addSection(QStringLiteral("#"), kSignSection);
        addLiteral(QStringLiteral(" "));
    }
    const int flags = m_effectiveFlags;
    switch (TimeBoxStyle(flags)) {
    case ETimeBoxStyle::Clock:
        if (flags & kHoursSection) {
            addSection(QStringLiteral("00"), kHoursSection);
            addLiteral(QStringLiteral(" h "));
        }
        if (flags & kMinutesSection) {
            addSection(QStringLiteral("00"), kMinutesSection);
            addLiteral(QStringLiteral(" mn "));
        }
        if (flags & kSecondsSection) {
            setPreferredFocusSection(sectionCount());
            addSection(QStringLiteral("00"), kSecondsSection);
            addLiteral(QStringLiteral(" s "));
        }
        if (flags & kMillisecondsSection) {
            addSection(QStringLiteral("000"), kMillisecondsSection);
            addLiteral(QStringLiteral(" ms "));
        }
        if (flags & kMicrosecondsSection) {
            addSection(QStringLiteral("000"), kMicrosecondsSection);
            addLiteral(QStringLiteral(" us"));
        }
        if (flags & kSamplesSection) {
            addSection(QStringLiteral("000"), kSamplesSection);
            addLiteral(QStringLiteral(" smp"));
        }
        break;
    case ETimeBoxStyle::Timecode:
        if (flags & kTimeBoxFramesOnly) {
            clearSections();
            addSection(QString(), kFrameCountSection);
            setValidatorPattern(QStringLiteral("^[+-]?[0-9]+$"));
            break;
        }
        addSection(QStringLiteral("99"), kHoursSection);
        addLiteral(QStringLiteral(":"));
        addSection(QStringLiteral("99"), kMinutesSection);
        addLiteral(QStringLiteral(":"));
        setPreferredFocusSection(sectionCount());
        addSection(QStringLiteral("99"), kSecondsSection);
        addLiteral(QStringLiteral("."));
        addSection(m_metrics.frameRate() >= 100.0 ? QStringLiteral("999") : QStringLiteral("99"), kFramesSection);
        if (flags & kQuarterFramesSection) {
            addLiteral(QStringLiteral("."));
            addSection(QStringLiteral("9"), kQuarterFramesSection);
        } else if (flags & kHundredthFramesSection) {
            addLiteral(QStringLiteral("."));
            addSection(QStringLiteral("99"), kHundredthFramesSection);
        }
        break;
    case ETimeBoxStyle::Samples:
        clearSections();
        addSection(QString(), kSamplesSection);
        setValidatorPattern(QStringLiteral("^[+-]?[0-9]+$"));
        break;
    case ETimeBoxStyle::Bars: {
        setPreferredFocusSection(sectionCount());
        addSection(QStringLiteral("000009"), kBarsSection);
        addLiteral(QStringLiteral(":"));
        addSection(m_metrics.musical().beatsPerMeasure < 11 ? QStringLiteral("9") : QStringLiteral("09"),
                   kBeatsSection);
        if (uint32_t(flags) & kTimeBoxTicksShown) {
            const int ticks = m_metrics.musical().ticksPerQuarter;
            addLiteral(QStringLiteral("."));
            addSection(ticks <= 100     ? QStringLiteral("09")
                       : ticks <= 1000  ? QStringLiteral("009")
                       : ticks <= 10000 ? QStringLiteral("0009")
                                        : QStringLiteral("00009"),
                       kTicksSection);
        }
        break;
    }
    case ETimeBoxStyle::None:
        break;
    }
    finishSections();
}

QString TTimeSpinBox::textFromValue(double x) const
{
    const uint32_t plus = showPlusSign() ? kNumPlusSign : 0;
    const ETimeBoxStyle style = TimeBoxStyle(m_effectiveFlags);
    const bool editing = isEditing();
    if (showPlusSign() && x == 0.0 && hasFocus())
        return QStringLiteral("+0");
    switch (style) {
    case ETimeBoxStyle::Clock:
    case ETimeBoxStyle::Bars: {
        uint32_t extra = editing ? kTimeBoxEditingForm : (style == ETimeBoxStyle::Clock ? kTimeBoxPlainForm : 0);
        return TimeToString(x, uint32_t(m_effectiveFlags), m_metrics, extra | plus);
    }
    case ETimeBoxStyle::Timecode:
        return TimeToString(x, uint32_t(m_effectiveFlags), m_metrics, kTimeBoxPlainForm | plus);
    case ETimeBoxStyle::Samples:
        return Int64ToString(int64_t(x), plus);
    case ETimeBoxStyle::None:
        break;
    }
    return QString();
}

double TTimeSpinBox::musicalSeconds(double bars, double beats, double ticks) const
{
    return BarsBeatsToSeconds(m_metrics.musical(), bars, beats, ticks);
}

double TTimeSpinBox::valueFromText() const
{
    const QList<double> values = sectionValues();
    const double r = m_metrics.sampleRate();
    const double s = m_metrics.samplesPerFrame();
    const double f = m_metrics.nominalFrameRate();
    const ETimeBoxStyle style = TimeBoxStyle(m_effectiveFlags);
    const bool fromOne = m_effectiveFlags & kTimeBoxCountFromOne;
    double sign = 1.0;
    double sum = 0.0;
    double bars = 0.0;
    double beats = 0.0;
    double ticks = 0.0;
    for (int i = 0; i < values.size() && i < sectionCount(); ++i) {
        const double v = values.at(i);
        const int kind = sectionKind(i);
        if (kind == kSignSection && !(style == ETimeBoxStyle::Samples || style == ETimeBoxStyle::Timecode)) {
            if (v == -1.0)
                sign = -1.0;
            continue;
        }
        switch (style) {
        case ETimeBoxStyle::Clock:
            switch (kind) {
            case kSamplesSection: sum += v; break;
            case kHoursSection: sum += v * 3600.0 * r; break;
            case kMinutesSection: sum += v * 60.0 * r; break;
            case kSecondsSection: sum += v * r; break;
            case kMillisecondsSection: sum += v * r * 0.001; break;
            case kMicrosecondsSection: sum += v * r * 0.000001; break;
            default: break;
            }
            break;
        case ETimeBoxStyle::Timecode:
            switch (kind) {
            case kSignSection:
                if (v == -1.0)
                    sign = -1.0;
                break;
            case kHoursSection: sum += f * v * 3600.0 * s; break;
            case kMinutesSection: sum += f * v * 60.0 * s; break;
            case kSecondsSection: sum += f * v * s; break;
            case kFramesSection:
            case kFrameCountSection: sum += v * s; break;
            case kQuarterFramesSection: sum += v * s * 0.25; break;
            case kHundredthFramesSection: sum += v * s * 0.01; break;
            default: break;
            }
            break;
        case ETimeBoxStyle::Samples:
            if (kind == kSignSection) {
                if (v == -1.0)
                    sign = -1.0;
            } else {
                sum += v;
            }
            break;
        case ETimeBoxStyle::Bars:
            if (kind == kBarsSection)
                bars = fromOne ? v - 1.0 : v;
            else if (kind == kBeatsSection)
                beats = fromOne ? v - 1.0 : v;
            else if (kind == kTicksSection)
                ticks = v;
            break;
        case ETimeBoxStyle::None:
            break;
        }
    }
    if (style == ETimeBoxStyle::Bars)
        sum = musicalSeconds(bars, beats, ticks) * r;
    return sign * sum;
}

void TTimeSpinBox::stepSection(int section, int steps)
{
    if (section < 0 || section >= sectionCount())
        return;
    const int kind = sectionKind(section);
    const double r = m_metrics.sampleRate();
    const double wholeRate = std::trunc(r);
    const double s = m_metrics.samplesPerFrame();
    const double f = m_metrics.nominalFrameRate();
    double change = 0.0;
    switch (TimeBoxStyle(m_effectiveFlags)) {
    case ETimeBoxStyle::Clock:
        switch (kind) {
        case kSamplesSection: change = steps; break;
        case kHoursSection: change = steps * wholeRate * 3600.0; break;
        case kMinutesSection: change = steps * wholeRate * 60.0; break;
        case kSecondsSection: change = steps * wholeRate; break;
        case kMillisecondsSection: change = steps * r * 0.001; break;
        case kMicrosecondsSection: change = steps * r * 0.000001; break;
        default: break;
        }
        break;
    case ETimeBoxStyle::Timecode:
        switch (kind) {
        case kFrameCountSection: change = steps * s; break;
        case kHoursSection: change = f * steps * 3600.0 * s; break;
        case kMinutesSection: change = f * steps * 60.0 * s; break;
        case kSecondsSection: change = f * steps * s; break;
        case kFramesSection: change = TimeBoxRoundHalfAway(steps * s); break;
        case kQuarterFramesSection: change = TimeBoxRoundHalfAway(steps * s * 0.25); break;
        case kHundredthFramesSection: change = TimeBoxRoundHalfAway(steps * s * 0.01); break;
        default: break;
        }
        break;
    case ETimeBoxStyle::Samples:
        if (kind != kSignSection)
            change = steps;
        break;
    case ETimeBoxStyle::Bars:
        if (kind == kBarsSection)
            change = musicalSeconds(steps, 0, 0) * r;
        else if (kind == kBeatsSection)
            change = musicalSeconds(0, steps, 0) * r;
        else if (kind == kTicksSection)
            change = musicalSeconds(0, 0, steps) * r;
        break;
    case ETimeBoxStyle::None:
        break;
    }
    applyValue(value() + change);
}

QString TTimeSpinBox::sizeHintText() const
{
    const qsizetype length = std::max(textFromValue(minimum()).size(), textFromValue(maximum()).size());
    return QString(length + 1, u'0');
}

bool TTimeSpinBox::extendContextMenu(QMenu* menu)
{
    if (m_timeContext == k_audioPosition) {
        QAction* action = menu->addAction(NamedIcon(QStringLiteral("paste 16")),
                                          QCoreApplication::translate("TTimeSpinBox", "Set Memorized Position"));
        action->setObjectName(QStringLiteral("actPasteAudioPosition"));
        return true;
    }
    if (m_timeContext == k_timeRange) {
        QAction* action = menu->addAction(NamedIcon(QStringLiteral("paste 16")),
                                          QCoreApplication::translate("TTimeSpinBox", "Set Memorized Duration"));
        action->setObjectName(QStringLiteral("actPasteAudioRange"));
        const TMemorizedTime range = MemorizedRange();
        action->setEnabled(range.end >= range.start && range.sampleRate > 0.0);
        return true;
    }
    return false;
}

bool TTimeSpinBox::handleContextMenuAction(QAction* action)
{
    const QString name = action->objectName();
    if (name == QStringLiteral("actPasteAudioPosition")) {
        const TMemorizedTime position = MemorizedPosition();
        if (position.sampleRate > 0.0)
            applyValue(double(position.start) * m_metrics.sampleRate() / position.sampleRate);
        return true;
    }
    if (name == QStringLiteral("actPasteAudioRange")) {
        const TMemorizedTime range = MemorizedRange();
        if (range.end >= range.start && range.sampleRate > 0.0)
            applyValue(double(range.end - range.start + 1) * m_metrics.sampleRate() / range.sampleRate);
        return true;
    }
    return false;
}

void ConnectTimeSpinBoxToSupplier(TTimeSpinBox* box, ATimeFormatSupplier* supplier)
{
    if (!supplier)
        return;
    QObject::connect(supplier->notifier(), &TTimeFormatNotifier::signalNewTimeFormat, box,
                     &TTimeSpinBox::_SetTimeFormat);
    box->_SetTimeFormat(supplier->timeFormatFlags(box), supplier->timeMetrics(box));
}

TTimeSpinBoxDelegate::TTimeSpinBoxDelegate(QAbstractItemView* view, TTimeSpinBox::ETimeContext context,
                                           ATimeFormatSupplier* supplier)
    : TNumericSpinBoxDelegate(view)
    , m_context(context)
    , m_supplier(supplier)
{
}

TTimeSpinBoxDelegate::~TTimeSpinBoxDelegate() = default;

QWidget* TTimeSpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    auto* editor = new TTimeSpinBox(parent);
    editor->setAutoInterpret(m_autoInterpret);
    editor->setPalette(QApplication::palette());
    editor->setTimeContext(m_context);
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ConnectTimeSpinBoxToSupplier(editor, m_supplier);
    editor->setSelectOnlyWhenFocused(false);
    editor->updateLayout();
    const_cast<TTimeSpinBoxDelegate*>(this)->connectEditor(editor, index);
    return editor;
}
