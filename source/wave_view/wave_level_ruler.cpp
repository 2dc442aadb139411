#include "source/wave_view/wave_level_ruler.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_display_style.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_scene_pointer.h"
#include "source/wave_view/wave_styles.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "audio_types/channel_groups.h"
#include "audio_types/layout_registry.h"
#include "audio_types/speaker_names.h"
#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"
#include "lib.qtx/source/widgets/mouse_observer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QVariant>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Below this a level is treated as zero.
constexpr double kLevelRulerTiny = 1.0 / 2251799813685248.0; // 2^-51
constexpr double kLevelRulerDbFloor = -200.0;
constexpr double kLevelRulerDigitsDbFloor = -144.0;
// Per-cluster bytes (mute, solo) kept on the document for both rulers.
constexpr const char* kLevelRulerStatesProperty = "_levelRulerMuteSolo";

double LevelRulerDb(double magnitude, double floor)
{
    if (!(magnitude > 0.0))
        return floor;
    return std::max(floor, 20.0 * std::log10(magnitude));
}

uint32_t LevelRulerFlags(int32_t digits, int32_t decimals, double value)
{
    const uint32_t significant = digits >= 10 ? 16u : 16u * uint32_t(std::max(digits, 0));
    if (decimals > 0 && std::abs(value) >= kLevelRulerTiny)
        return significant + uint32_t(std::min(decimals, 9)) + kNumKeepZeros;
    return significant + 2u;
}

int32_t LevelRulerDecimalsOf(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int32_t count = 0;
    for (qsizetype i = point + 1; i < text.size() && text.at(i).isDigit(); ++i)
        ++count;
    return count;
}

// Up to a multiple of step; values above 1 round in their part above 1.
double LevelRulerRoundUp(double value, double step)
{
    if (value > 1.0)
        return 1.0 + std::ceil((value - 1.0) / step - 1e-9) * step;
    return std::ceil(value / step - 1e-9) * step;
}

double LevelRulerRoundDown(double value, double step)
{
    return std::floor(value / step + 1e-9) * step;
}

int32_t LevelRulerIntegerDigits(double value)
{
    const double whole = std::floor(std::abs(value));
    if (whole < 10.0)
        return 1;
    return int32_t(std::floor(std::log10(whole))) + 1;
}

bool LevelRulerIsSpectral(int32_t displayType)
{
    return displayType == 1 || displayType == 2;
}

} // namespace

// ------------------------------------------------------------------ scales

int32_t LevelRulerShownUnit(int32_t unit, int32_t displayType)
{
    if (displayType == 3)
        return kLevelUnitDb;
    if (LevelRulerIsSpectral(displayType))
        return kLevelUnitFrequency;
    return std::clamp(unit, int32_t(kLevelUnitDb), int32_t(kLevelUnit24Bit));
}

QString LevelRulerUnitLabel(int32_t shownUnit)
{
    switch (shownUnit) {
    case kLevelUnitPercent:
        return QStringLiteral("%  ");
    case kLevelUnitNormalized:
        return QStringLiteral("N  ");
    case kLevelUnit16Bit:
        return QStringLiteral("s16  ");
    case kLevelUnit24Bit:
        return QStringLiteral("s24  ");
    case kLevelUnitFrequency:
        return QStringLiteral("Hz  ");
    default:
        return QStringLiteral("dB ");
    }
}

TLevelRulerText LevelRulerValueText(double value, int32_t unit, int32_t digits, int32_t decimals)
{
    TLevelRulerText result;
    switch (unit) {
    case kLevelUnitDb:
        if (std::abs(value) < kLevelRulerTiny) {
            result.text = QStringLiteral("0");
            return result;
        }
        {
            const double db = LevelRulerDb(std::abs(value), kLevelRulerDbFloor);
            if (db <= kLevelRulerDbFloor) {
                result.text = QStringLiteral("-∞");
                return result;
            }
            result.text = DoubleToString(db, LevelRulerFlags(digits, decimals, db) + kNumPlusSign);
        }
        break;
    case kLevelUnitPercent:
        result.text = DoubleToString(100.0 * value, LevelRulerFlags(digits, decimals, value));
        break;
    case kLevelUnit16Bit:
    case kLevelUnit24Bit: {
        const double full = unit == kLevelUnit16Bit ? 32768.0 : 8388608.0;
        double scaled = full * value;
        // Full scale is one step above the largest sample.
        if (scaled >= full)
            scaled = full - 1.0;
        if (std::abs(scaled) < 10.0)
            result.text = DoubleToString(scaled, LevelRulerFlags(digits, 0, scaled));
        else
            result.text = IntToString(int32_t(std::lround(scaled)));
        break;
    }
    default:
        result.text = DoubleToString(value, LevelRulerFlags(digits, decimals, value));
        break;
    }
    result.decimals = LevelRulerDecimalsOf(result.text);
    return result;
}

int32_t LevelRulerLabelSlots(int32_t laneHeight, int32_t textHeight, bool frequency)
{
    if (laneHeight <= 0 || textHeight <= 0)
        return 0;
    return int32_t(std::lround(double(laneHeight) / ((frequency ? 1.5 : 2.0) * double(textHeight))));
}

double LevelRulerNiceStep(int32_t labelSlots, double verticalZoom, bool fixedRange)
{
    if (labelSlots <= 0)
        return 0.0;
    const double zoom = verticalZoom > 0.0 && std::isfinite(verticalZoom) ? verticalZoom : 1.0;
    const double raw = (fixedRange ? 2.0 : 2.0 / zoom) / double(labelSlots);
    // Two significant digits: the mantissa in 10 ... 99, then up to 50 or 100.
    const double scale = std::pow(10.0, std::floor(std::log10(raw)) - 1.0);
    const double mantissa = std::ceil(raw / scale - 1e-9);
    const double step = (mantissa <= 50.0 ? 50.0 : 100.0) * scale;
    return step > 2.0 * raw ? step / 2.0 : step;
}

void LevelRulerTicks(const TLevelRulerLane& lane, int32_t shownUnit, double step, std::vector<TLevelRulerTick>& ticks)
{
    ticks.clear();
    if (!(step > 0.0) || !lane.valueAtY || !lane.yOfValue || lane.height() <= 0)
        return;
    const double zoom = lane.verticalZoom > 0.0 ? lane.verticalZoom : 1.0;
    const std::optional<double> topValue = lane.valueAtY(lane.top);
    const std::optional<double> bottomValue = lane.valueAtY(lane.bottom);
    if (!topValue || !bottomValue || !std::isfinite(*topValue) || !std::isfinite(*bottomValue))
        return;
    const double margin = 0.4 / zoom;
    const double high = LevelRulerRoundUp(*topValue + margin, step);
    const double low = LevelRulerRoundDown(*bottomValue - margin, step);
    const int32_t n = std::max(0, int32_t(std::ceil((high - low) / step - 1e-9)));
    const int32_t count = n + 1;
    const int32_t baseDigits = shownUnit == kLevelUnit16Bit || shownUnit == kLevelUnit24Bit ? 2 : 3;

    int32_t digits = baseDigits;
    double dbScale = 1.0; // dB values are rounded to multiples of 1 / dbScale
    int32_t subSteps = 1;
    if (shownUnit == kLevelUnitDb) {
        if ((high > 0.0 && low > 0.0) || (high < 0.0 && low < 0.0)) {
            const double spread = (LevelRulerDb(std::abs(high), kLevelRulerDigitsDbFloor) -
                                   LevelRulerDb(std::abs(low), kLevelRulerDigitsDbFloor)) /
                                  double(n + 1);
            digits = spread != 0.0 ? std::clamp(LevelRulerIntegerDigits(100.0 / spread), 1, 9) : baseDigits;
            dbScale = std::pow(10.0, digits);
        }
        if (n > 0) {
            const double pixels = std::round(double(lane.height()) * double(n) * step / 2.0 / zoom);
            subSteps = std::max(1, int32_t(std::lround(pixels / double(n))));
        }
    }

    ticks.reserve(size_t(count));
    std::optional<double> previousDb;
    for (int32_t i = 0; i < count; ++i) {
        double value = high - double(i) * step;
        TLevelRulerTick tick;
        if (shownUnit == kLevelUnitDb) {
            std::optional<double> roundedDb;
            double candidate = value;
            for (int32_t s = 0; s < subSteps; ++s, candidate += step / double(subSteps)) {
                const double db = LevelRulerDb(std::abs(candidate), kLevelRulerDbFloor);
                const double rounded = std::round(db * dbScale) / dbScale;
                if (!previousDb || rounded != *previousDb) {
                    roundedDb = rounded;
                    break;
                }
            }
            if (!roundedDb)
                continue;
            previousDb = roundedDb;
            if (*roundedDb <= kLevelRulerDbFloor) {
                value = 0.0;
                tick.label = QStringLiteral("dB -∞");
            } else {
                value = std::copysign(std::pow(10.0, *roundedDb / 20.0), value);
            }
        }
        const std::optional<int32_t> y = lane.yOfValue(value);
        if (!y)
            continue;
        tick.y = *y;
        tick.value = value;
        if (shownUnit == kLevelUnitFrequency) {
            tick.label = QString::number(lane.frequencyAtY ? std::lround(lane.frequencyAtY(*y)) : 0L);
        } else if (tick.label.isEmpty()) {
            const TLevelRulerText text = LevelRulerValueText(value, shownUnit, digits, 0);
            tick.label = text.text;
            tick.decimals = text.decimals;
        }
        ticks.push_back(std::move(tick));
    }
}

void LevelRulerAlignLabels(std::vector<TLevelRulerTick>& ticks, int32_t shownUnit)
{
    if (shownUnit == kLevelUnitFrequency)
        return;
    int32_t most = 0;
    for (const TLevelRulerTick& tick : ticks)
        most = std::max(most, tick.decimals);
    const int32_t baseDigits = shownUnit == kLevelUnit16Bit || shownUnit == kLevelUnit24Bit ? 2 : 3;
    for (TLevelRulerTick& tick : ticks) {
        if (tick.decimals == most || tick.label.startsWith(QStringLiteral("dB")))
            continue;
        const TLevelRulerText text = LevelRulerValueText(tick.value, shownUnit, baseDigits, most);
        tick.label = text.text;
        tick.decimals = text.decimals;
    }
}

int32_t LevelRulerWidth(int32_t fontSizeCode, bool buttonColumn)
{
    switch (fontSizeCode) {
    case 0:
        return buttonColumn ? 78 : 36;
    case 2:
        return buttonColumn ? 83 : 36;
    default:
        return buttonColumn ? 88 : 40;
    }
}

// ------------------------------------------------------------ mute and solo

TWaveMuteSoloHandler::TWaveMuteSoloHandler(TWave* document)
    : m_document(document)
{
    const int32_t channels = document ? std::min(document->audioFormat().channelLayout.channelCount, 64) : 0;
    const int32_t layout = document ? document->audioFormat().channelLayout.layout : -1;
    for (int32_t channel = 0; channel < channels;) {
        const int32_t packed = layout < 0 ? -1 : ChannelGroupInfo(layout, channel);
        int32_t size = packed < 0 ? 1 : std::max(1, (packed >> 24) & 0xff);
        const int32_t first = packed < 0 ? channel : ((packed >> 16) & 0xff);
        // A group that does not start here (damaged layout) counts channel by channel.
        if (first != channel)
            size = 1;
        size = std::min(size, channels - channel);
        m_firstChannels.push_back(channel);
        m_sizes.push_back(size);
        channel += size;
    }
}

int32_t TWaveMuteSoloHandler::clusterCount() const
{
    return int32_t(m_firstChannels.size());
}

uint64_t TWaveMuteSoloHandler::clusterChannels(int32_t cluster) const
{
    if (cluster < 0 || cluster >= clusterCount())
        return 0;
    const int32_t first = m_firstChannels[size_t(cluster)];
    const int32_t size = m_sizes[size_t(cluster)];
    const uint64_t ones = size >= 64 ? ~uint64_t(0) : (uint64_t(1) << size) - 1;
    return ones << first;
}

int32_t TWaveMuteSoloHandler::clusterOfChannel(int32_t channel) const
{
    for (int32_t c = 0; c < clusterCount(); ++c) {
        if (channel >= m_firstChannels[size_t(c)] && channel < m_firstChannels[size_t(c)] + m_sizes[size_t(c)])
            return c;
    }
    return -1;
}

QByteArray TWaveMuteSoloHandler::states() const
{
    QByteArray bytes = m_document ? m_document->property(kLevelRulerStatesProperty).toByteArray() : QByteArray();
    if (bytes.size() != 2 * clusterCount())
        bytes = QByteArray(2 * clusterCount(), '\0'); // a new channel layout starts over
    return bytes;
}

void TWaveMuteSoloHandler::setStates(const QByteArray& states)
{
    if (m_document)
        m_document->setProperty(kLevelRulerStatesProperty, states);
}

bool TWaveMuteSoloHandler::muted(int32_t cluster) const
{
    return cluster >= 0 && cluster < clusterCount() && states().at(2 * cluster) != 0;
}

int32_t TWaveMuteSoloHandler::soloState(int32_t cluster) const
{
    return cluster >= 0 && cluster < clusterCount() ? int32_t(uint8_t(states().at(2 * cluster + 1))) : 0;
}

void TWaveMuteSoloHandler::setMuted(int32_t cluster, bool on)
{
    if (cluster < 0 || cluster >= clusterCount())
        return;
    QByteArray bytes = states();
    bytes[2 * cluster] = on ? 1 : 0;
    setStates(bytes);
}

void TWaveMuteSoloHandler::setSolo(int32_t cluster, int32_t state)
{
    if (cluster < 0 || cluster >= clusterCount())
        return;
    QByteArray bytes = states();
    bytes[2 * cluster + 1] = char(std::clamp(state, 0, 2));
    setStates(bytes);
}

void TWaveMuteSoloHandler::toggleMute(int32_t cluster)
{
    if (cluster < 0 || cluster >= clusterCount())
        return;
    bool anySolo = false;
    for (int32_t c = 0; c < clusterCount(); ++c)
        anySolo = anySolo || soloState(c) == kSolo;
    if (!anySolo) {
        setMuted(cluster, !muted(cluster));
    } else if (soloState(cluster) != kSoloOff) {
        setSolo(cluster, kSoloOff);
        setMuted(cluster, false);
    } else {
        setSolo(cluster, kSolo);
    }
    apply();
}

void TWaveMuteSoloHandler::solo(int32_t cluster, int32_t mode)
{
    if (cluster < 0 || cluster >= clusterCount())
        return;
    if (mode == 0) {
        if (soloState(cluster) == kSoloOff) {
            setSolo(cluster, kSolo);
            setMuted(cluster, false);
        } else {
            setSolo(cluster, kSoloOff);
        }
    } else if (mode == 1) {
        const bool had = soloState(cluster) == kSolo;
        for (int32_t c = 0; c < clusterCount(); ++c) {
            if (soloState(c) == kSolo)
                setSolo(c, kSoloOff);
        }
        if (!had) {
            setSolo(cluster, kSolo);
            setMuted(cluster, false);
        }
    } else {
        setSolo(cluster, kSoloDefeat);
    }
    apply();
}

void TWaveMuteSoloHandler::apply()
{
    if (!m_document)
        return;
    bool anySolo = false;
    for (int32_t c = 0; c < clusterCount(); ++c)
        anySolo = anySolo || soloState(c) == kSolo;
    uint64_t mask = 0;
    for (int32_t c = 0; c < clusterCount(); ++c) {
        if (anySolo ? soloState(c) == kSoloOff : muted(c))
            mask |= clusterChannels(c);
    }
    m_document->setMuteMask(mask);
    emit m_document->signalMuteSoloChange();
    const uint64_t muted = m_document->mutedChannels();
    m_document->sendMutedChannelsToPlayback(muted, m_document->midSideMuteFlag(muted));
}

// -------------------------------------------------------------------- ruler

TWaveLevelRuler::TWaveLevelRuler(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAcceptDrops(true);
    setProperty("_cm_DynamicToolTip", true);
    m_mouseObserver = std::make_unique<TMouseObserver>(this);
    m_ticks.reserve(200);
    m_look.tickColour = palette().color(QPalette::WindowText);
    m_look.textColour = m_look.tickColour;
    restyle();
    connect(&WaveStyleNotifier(), &TWaveStyleNotifier::signalUpdatedWaveStyle, this, [this] { restyle(); });
}

TWaveLevelRuler::~TWaveLevelRuler()
{
    m_mouseObserver.reset(); // its action may still refer to the control
}

TWaveControl* TWaveLevelRuler::control() const
{
    return qobject_cast<TWaveControl*>(parentWidget());
}

TWaveScene* TWaveLevelRuler::scene() const
{
    TWaveControl* owner = control();
    return owner ? owner->scene() : nullptr;
}

TWave* TWaveLevelRuler::document() const
{
    TWaveControl* owner = control();
    return owner ? owner->document() : nullptr;
}

void TWaveLevelRuler::init(int32_t unit, bool showChannelButtons)
{
    m_unit = unit;
    m_showChannelButtons = showChannelButtons;
    TWave* wave = document();
    m_multichannel = wave && wave->audioFormat().channelLayout.channelCount > 2;
    if (TWaveScene* owner = scene(); owner && !m_initialised)
        connect(owner, &TWaveScene::signalNewZoning, this, &TWaveLevelRuler::_NewZoning);
    m_initialised = true;
    restyle();
    _NewZoning();
}

void TWaveLevelRuler::setUnit(int32_t unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    update();
}

int32_t TWaveLevelRuler::shownUnit() const
{
    TWaveScene* owner = scene();
    return LevelRulerShownUnit(m_unit, owner ? owner->displayType() : 0);
}

void TWaveLevelRuler::setLook(const TLevelRulerLook& look)
{
    m_look = look;
    applyLook();
}

void TWaveLevelRuler::restyle()
{
    if (TWaveControl* owner = control()) {
        const TWaveLevelRulerStyle& style = WaveDisplayStyle(owner->styleIndex()).levelRuler;
        m_look.fontSize = style.fontSize;
        m_look.tickColour = style.tickColor;
        m_look.textColour = style.textColor;
        m_look.style = style.mode;
    }
    applyLook();
}

void TWaveLevelRuler::applyLook()
{
    setFixedWidth(LevelRulerWidth(m_look.fontSize, hasButtonColumn()));
    if (parentWidget())
        setVisible(m_look.style != 0);
    update();
}

int32_t TWaveLevelRuler::sceneOffset() const
{
    TWaveScene* owner = scene();
    if (!owner)
        return 0;
    return owner->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y();
}

QRect TWaveLevelRuler::laneRect(int32_t lane) const
{
    TWaveScene* owner = scene();
    if (!owner || lane < 0 || lane >= owner->zoning().laneCount())
        return {};
    const QRect rect = owner->zoning().laneRect(lane, false);
    return QRect(0, rect.top() + sceneOffset(), width(), rect.height());
}

void TWaveLevelRuler::_NewZoning()
{
    TWaveScene* owner = scene();
    const int32_t lanes = owner ? owner->zoning().laneCount() : 0;
    if ((lanes > 2) != m_multichannel) {
        m_multichannel = lanes > 2;
        restyle();
    }
    m_buttons.clear();
    m_buttons.reserve(size_t(3 * lanes + 1));
    TWaveControl* owningControl = control();
    if (owningControl && !owningControl->isOverview() && lanes > 1) {
        m_buttons.push_back({kCursorModeButton, 0, 0, QRect(2, 2, 16, 16), false});
        m_buttons.push_back({kPlayChannelButton, 0, 0, QRect(19, 2, 16, 16), false});
    }
    if (hasButtonColumn() && owner) {
        const TWaveMuteSoloHandler handler(document());
        int32_t ordinal = 0;
        int32_t previousCluster = -1;
        for (int32_t lane = 0; lane < lanes; ++lane) {
            const int32_t channel = owner->zoning().laneToChannel(lane);
            const int32_t cluster = handler.clusterOfChannel(channel);
            if (cluster < 0 || cluster == previousCluster)
                continue;
            previousCluster = cluster;
            const QRect rect = laneRect(lane);
            const bool folded = TWaveZoning::isCollapsed(owner->laneFlags(), channel);
            m_buttons.push_back({kMuteButton, ordinal, channel, QRect(0, rect.top() + 3, 16, 16), folded});
            m_buttons.push_back({kSoloButton, ordinal, channel, QRect(16, rect.top() + 3, 16, 16), folded});
            m_buttons.push_back({kFoldButton, ordinal, channel, QRect(34, rect.top() + 3, 16, 16), folded});
            ++ordinal;
        }
    }
    update();
}

const TWaveLevelRuler::TButton* TWaveLevelRuler::buttonAt(QPoint position) const
{
    for (const TButton& button : m_buttons) {
        if (button.rect.contains(position))
            return &button;
    }
    return nullptr;
}

bool TWaveLevelRuler::focusedPlaybackInForce() const
{
    const Wave::TOptions& options = Wave::CurrentOptions();
    return options.waveEditCursorMode == 0 && options.playFocusedChannels;
}

QString TWaveLevelRuler::toolTipAt(QPoint position) const
{
    const TButton* button = buttonAt(position);
    if (!button)
        return {};
    static const char* const kTitles[] = {"Fold/Unfold Channel Cluster", "Mute", "Solo",
                                          "Toggle Channel Selection Mode", "Play Back Focused Audio Channels"};
    const QString title = QCoreApplication::translate("TWaveLevelRuler", kTitles[button->kind]);
    if (button->kind == kCursorModeButton || button->kind == kPlayChannelButton) {
        const char* key = button->kind == kCursorModeButton ? "ActWaveCursorMode" : "ActPlayChannelAtCursor";
        const QAction* action = MainWindowRegistry() ? MainWindowRegistry()->action(TActionKey(key)) : nullptr;
        if (action && !action->shortcut().isEmpty()) {
            return ActionServices::HtmlBulletList(QStringLiteral("- ") + title + QStringLiteral("<br>- ") +
                                                  ActionServices::ShortcutHintText(action));
        }
    }
    return title;
}

TToolTipData TWaveLevelRuler::_ToolTipRequest(QWidget*, QHelpEvent* event)
{
    TToolTipData data;
    data.text = event ? toolTipAt(event->pos()) : QString();
    data.showShortcut = 0;   // the mode buttons carry their own
    data.storeAsToolTip = 0; // it changes with the position
    return data;
}

bool TWaveLevelRuler::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        if (m_hoveredKind != -1) {
            m_hoveredKind = -1;
            m_hoveredOrdinal = -1;
            update();
        }
        setHover(false, 0, 0);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// ------------------------------------------------------------------- mouse

void TWaveLevelRuler::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    TWaveControl* owner = control();
    TWaveScene* sceneWidget = scene();
    if (!owner || !sceneWidget || buttonAt(position))
        return;
    if (event->button() == Qt::RightButton) {
        const int32_t type = sceneWidget->displayType();
        const auto& show = WaveScenePointerHooks().showRegisteredPopupMenu;
        if ((type == kWaveformDisplay || type == kRainbowDisplay) && show) {
            show(owner->isOverview() ? QByteArrayLiteral("PopupMenuWaveLevelRulerOverview")
                                     : QByteArrayLiteral("PopupMenuWaveLevelRulerMain"),
                 this, event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (hasButtonColumn() && position.x() < kButtonColumnWidth)
        return;
    // Edit channels from the lane under the pointer, one by one only.
    if (TWave* wave = document(); wave && Wave::CurrentOptions().waveEditCursorMode == 0) {
        uint64_t mask =
            uint64_t(sceneWidget->channelSelectionAt(QPoint(sceneWidget->width() / 2, position.y() - sceneOffset())).mask);
        if (event->modifiers() & Qt::ShiftModifier) {
            mask |= wave->editChannelMask();
            if (mask) {
                const int lowest = std::countr_zero(mask);
                const int highest = 63 - std::countl_zero(mask);
                for (int c = lowest; c <= highest; ++c)
                    mask |= uint64_t(1) << c;
            }
        }
        const uint64_t all = wave->channelMask();
        wave->setFocusedChannels((mask & all) ? (mask & all) : all, true);
    }
}

void TWaveLevelRuler::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->buttons() != Qt::NoButton)
        return; // a drag belongs to the mouse action
    const TButton* button = buttonAt(position);
    const int32_t kind = button ? button->kind : -1;
    const int32_t ordinal = button ? button->ordinal : -1;
    if (kind != m_hoveredKind || ordinal != m_hoveredOrdinal) {
        m_hoveredKind = kind;
        m_hoveredOrdinal = ordinal;
        update();
    }
    TWaveScene* sceneWidget = scene();
    if (!button && sceneWidget && document() && (!hasButtonColumn() || position.x() >= kButtonColumnWidth) &&
        Wave::CurrentOptions().waveEditCursorMode == 0) {
        const TWaveChannelSelection selection =
            sceneWidget->channelSelectionAt(QPoint(sceneWidget->width() / 2, position.y() - sceneOffset()));
        setHover(selection.mask != 0, uint64_t(selection.mask), selection.pairPart);
    } else {
        setHover(false, 0, 0);
    }
}

void TWaveLevelRuler::setHover(bool valid, uint64_t mask, int32_t part)
{
    if (valid == m_hoverValid && (!valid || (mask == m_hoverMask && part == m_hoverPart)))
        return;
    m_hoverValid = valid;
    m_hoverMask = mask;
    m_hoverPart = part;
    update();
}

void TWaveLevelRuler::paintHover(QPainter& painter, const QColor& background)
{
    TWaveScene* owner = scene();
    if (!m_hoverValid || !owner)
        return;
    std::vector<int32_t> lanes;
    for (int32_t lane = 0; lane < owner->zoning().laneCount(); ++lane) {
        const int32_t channel = owner->zoning().laneToChannel(lane);
        if (channel >= 0 && channel < 64 && (m_hoverMask >> channel) & 1)
            lanes.push_back(lane);
    }
    if (lanes.empty())
        return;
    if (m_hoverPart == 1)
        lanes.erase(lanes.begin() + 1, lanes.end());
    else if (m_hoverPart == 2 && lanes.size() == 2)
        lanes.erase(lanes.begin());
    const int32_t left = hasButtonColumn() ? kButtonColumnWidth : 0;
    const QColor band = background.darker(background.lightness() < 128 ? 75 : 108);
    for (const int32_t lane : lanes) {
        const QRect rect = laneRect(lane);
        painter.fillRect(QRect(left, rect.top(), width() - left, rect.height()), band);
    }
}

void TWaveLevelRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const TButton* button = buttonAt(event->position().toPoint())) {
        const TButton copy = *button; // the release may rebuild the buttons
        releaseOnButton(copy, event->modifiers());
    }
}

TWaveChannelSelectorHooks& WaveChannelSelectorHooks()
{
    static TWaveChannelSelectorHooks hooks;
    return hooks;
}

void TWaveLevelRuler::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The vertical zoom's double click is the mouse action's; in the button
    // column the cluster under the pointer goes to the channel selector.
    event->accept();
    const QPoint position = event->position().toPoint();
    TWave* wave = document();
    TWaveScene* sceneWidget = scene();
    const TWaveChannelSelectorHooks& selector = WaveChannelSelectorHooks();
    if (!wave || !sceneWidget || !m_multichannel || position.x() >= kButtonColumnWidth || buttonAt(position) ||
        !selector.serves || !selector.channels || !selector.setChannels)
        return;
    const int32_t lane = sceneWidget->zoning().findChannelIndex(QPoint(0, position.y() - sceneOffset()), false);
    if (lane < 0 || lane >= sceneWidget->zoning().laneCount())
        return;
    const TWaveMuteSoloHandler handler(wave);
    const uint64_t cluster =
        handler.clusterChannels(handler.clusterOfChannel(sceneWidget->zoning().laneToChannel(lane)));
    if (!cluster)
        return;
    const bool serves = selector.serves(*wave);
    if (serves && selector.channels() == cluster) {
        selector.setChannels(*wave, 0);
        return;
    }
    if (!serves && selector.servedObjectPlaying && selector.servedObjectPlaying() && selector.stopPlayback)
        selector.stopPlayback();
    selector.setChannels(*wave, cluster);
}

void TWaveLevelRuler::customEvent(QEvent* event)
{
    if (event->type() != EvMouseActionChance::eventType()) {
        QWidget::customEvent(event);
        return;
    }
    auto* chance = static_cast<EvMouseActionChance*>(event);
    event->accept();
    TWaveControl* owner = control();
    TWaveScene* sceneWidget = scene();
    if (!owner || !sceneWidget || chance->button != Qt::LeftButton || buttonAt(chance->position))
        return;
    const int32_t type = sceneWidget->displayType();
    if (type != kWaveformDisplay && type != kRainbowDisplay)
        return;
    if (hasButtonColumn() && chance->position.x() < kButtonColumnWidth)
        return;
    chance->action = new TVertZoomingAction(owner, chance->position);
}

// ------------------------------------------------------------------- drops

void TWaveLevelRuler::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TWaveLevelRuler::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TWaveLevelRuler::dropEvent(QDropEvent* event)
{
    // The scale stands for the file's start, which is only where it is when
    // the display begins there.
    TWaveScene* target = scene();
    const QMimeData* mime = event->mimeData();
    if (!target || !mime || !mime->hasUrls() || target->firstVisibleFrame() != 0) {
        event->ignore();
        return;
    }
    const QPoint point(0, int32_t(std::lround(event->position().y())) - sceneOffset());
    // The scene's own drag start makes a fresh snapping object in place of
    // any left over and decides whether it takes the files at all.
    QDragEnterEvent enter(point, event->possibleActions(), mime, event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        event->ignore();
        return;
    }
    QDropEvent drop(QPointF(point), event->possibleActions(), mime, event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(target, &drop);
    if (!drop.isAccepted()) {
        event->ignore();
        return;
    }
    event->setDropAction(drop.dropAction());
    event->accept();
}

// ------------------------------------------------------ vertical zoom drag

TVertZoomingAction::TVertZoomingAction(TWaveControl* control, QPoint position)
    : TMouseAction(position, 5)
    , m_control(control)
{
    WaveSnapshot::beginNavigationStep(*control, false, false);
    m_stepOpen = true;
    m_zoomAtPress = control->verticalZoomFactor();
    m_wheelAtPress = control->verticalZoomWheel() ? control->verticalZoomWheel()->value() : 0;
}

TVertZoomingAction::~TVertZoomingAction()
{
    closeStep();
}

void TVertZoomingAction::closeStep()
{
    if (m_stepOpen && m_control)
        WaveSnapshot::endNavigationStep(*m_control);
    m_stepOpen = false;
}

void TVertZoomingAction::onPress()
{
    if (clickCount() != 1 || !m_control) // the second click of a double click
        return;
    if (m_control->verticalZoomFactor() == 1.0) {
        m_control->fitVerticalZoom();
    } else {
        m_control->_ResetVerticalZoom();
        m_control->_ResetVerticalOffset();
    }
}

void TVertZoomingAction::onMove()
{
    if (!m_control || !m_control->verticalZoomWheel() || !isDragging())
        return;
    m_control->verticalZoomWheel()->setValue(m_wheelAtPress + (currentPosition().x() - pressPosition().x()) / 2);
}

int TVertZoomingAction::onRelease()
{
    // A click waits for its second click through the double-click interval.
    if (!wasDragging() && clickCount() == 0)
        return kKeepWaiting;
    closeStep();
    return kEnd;
}

void TWaveLevelRuler::releaseOnButton(const TButton& button, Qt::KeyboardModifiers modifiers)
{
    switch (button.kind) {
    case kFoldButton:
        if (TWaveScene* owner = scene()) {
            if (modifiers & Qt::ControlModifier)
                owner->setLaneCollapsed(button.channel, 2, 2);
            else if (modifiers & Qt::ShiftModifier)
                owner->setLaneCollapsed(button.channel, 2, 3);
            else
                owner->setLaneCollapsed(button.channel, 3, 0);
        }
        break;
    case kMuteButton:
    case kSoloButton: {
        if (focusedPlaybackInForce())
            return;
        TWaveMuteSoloHandler handler(document());
        if (button.kind == kMuteButton) {
            handler.toggleMute(handler.clusterOfChannel(button.channel));
        } else {
            const bool ctrl = modifiers & Qt::ControlModifier;
            const bool alt = modifiers & Qt::AltModifier;
            handler.solo(handler.clusterOfChannel(button.channel), ctrl && alt ? 2 : (ctrl ? 0 : 1));
        }
        update();
        break;
    }
    case kCursorModeButton:
    case kPlayChannelButton: {
        const char* key = button.kind == kCursorModeButton ? "ActWaveCursorMode" : "ActPlayChannelAtCursor";
        if (QAction* action = MainWindowRegistry() ? MainWindowRegistry()->action(TActionKey(key)) : nullptr)
            action->trigger();
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- painting

void TWaveLevelRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    m_paintedTicks.clear();
    TWaveScene* owner = scene();
    if (!owner)
        return;
    const int32_t lanes = owner->zoning().laneCount();
    if (m_look.style == 2 && control()) {
        // Coloured: each lane in its channel's background colours.
        const TWaveDisplayStyle& style = WaveDisplayStyle(control()->styleIndex());
        for (int32_t lane = 0; lane < lanes; ++lane) {
            const TWaveChannelStyle& channel = style.channelStyle(owner->zoning().laneToChannel(lane));
            QRect band = laneRect(lane);
            if (lane == 0)
                band.setTop(0);
            QLinearGradient gradient(band.topLeft(), band.bottomLeft());
            gradient.setColorAt(0.0, channel.backgroundTop.normal);
            gradient.setColorAt(1.0, channel.backgroundBottom.normal);
            painter.fillRect(band, gradient);
        }
    }
    paintHover(painter, background);
    if (hasButtonColumn() && lanes > 0) {
        const QColor column = background.lightness() < 128 ? background.lighter(120) : background.darker(120);
        const int32_t top = laneRect(0).top();
        painter.fillRect(QRect(0, top, kButtonColumnWidth, laneRect(lanes - 1).bottom() - top + 1), column);
    }

    const QFont font = TFontRegistry::instance() ? TFontRegistry::instance()->font(m_look.fontSize, 0) : this->font();
    painter.setFont(font);
    const int32_t textHeight = QFontMetrics(font).boundingRect(QStringLiteral("-00000")).height();

    // The unit above the first lane.
    const int32_t firstTop = lanes > 0 ? laneRect(0).top() : 0;
    painter.setPen(m_look.style == 2 ? m_look.textColour : palette().color(QPalette::WindowText));
    if (firstTop >= textHeight)
        painter.drawText(QRect(1, firstTop - textHeight, width() - 2, textHeight), Qt::AlignRight | Qt::AlignVCenter,
                         LevelRulerUnitLabel(shownUnit()));

    for (int32_t lane = 0; lane < lanes; ++lane)
        paintLane(painter, lane, textHeight);
    painter.setClipping(false);
    for (const TButton& button : m_buttons)
        paintButton(painter, button);
}

void TWaveLevelRuler::paintLane(QPainter& painter, int32_t lane, int32_t textHeight)
{
    TWaveScene* owner = scene();
    TWaveControl* owningControl = control();
    const QRect rect = laneRect(lane);
    m_paintedTicks.emplace_back();
    if (rect.isEmpty() || !owner || !owningControl)
        return;
    painter.setClipRect(rect);
    const QColor tickColour = m_look.style == 2 ? m_look.tickColour : palette().color(QPalette::WindowText);
    const QColor textColour = m_look.style == 2 ? m_look.textColour : palette().color(QPalette::WindowText);

    const int32_t channel = owner->zoning().laneToChannel(lane);
    const int32_t unit = shownUnit();
    const bool frequency = unit == kLevelUnitFrequency;
    if (hasButtonColumn()) {
        // The speaker's short name, in the largest font that fits the lane.
        TWave* wave = document();
        const int32_t layout = wave ? wave->audioFormat().channelLayout.layout : -1;
        QString name = layout < 0 ? QString() : SpeakerLabel(LayoutSpeakerAt(layout, channel), true);
        if (name.isEmpty())
            name = QString::number(channel + 1);
        const bool folded = TWaveZoning::isCollapsed(owner->laneFlags(), channel);
        painter.save();
        if (TFontRegistry* fonts = TFontRegistry::instance()) {
            const int32_t role = fonts->roleForHeight(rect.height(), false, 0, false);
            painter.setFont(fonts->font(role == 6 ? 8 : role, role == 6 ? 1 : 0));
        }
        painter.setPen(textColour);
        const QRect nameRect = folded ? QRect(kButtonColumnWidth, rect.top(), width() - kButtonColumnWidth, rect.height())
                                      : QRect(0, rect.top(), kButtonColumnWidth, rect.height());
        painter.drawText(nameRect, Qt::AlignCenter, name);
        painter.restore();
    }

    // A line under the last lane of a cluster, except under the last lane.
    if (lane + 1 < owner->zoning().laneCount()) {
        const TWaveMuteSoloHandler handler(document());
        const int32_t nextChannel = owner->zoning().laneToChannel(lane + 1);
        if (handler.clusterOfChannel(nextChannel) != handler.clusterOfChannel(channel)) {
            painter.setPen(WaveDisplayStyle(owningControl->styleIndex()).channelSeparatorColor);
            painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        }
    }

    const int32_t labelSlots = LevelRulerLabelSlots(rect.height(), textHeight, frequency);
    if (labelSlots <= 1)
        return; // too low for two labels
    const int32_t offset = sceneOffset();
    TLevelRulerLane mapping;
    mapping.top = rect.top();
    mapping.bottom = rect.bottom();
    mapping.verticalZoom = owningControl->verticalZoomFactor();
    mapping.valueAtY = [owner, channel, offset](int32_t y) { return owner->valueAtY(channel, y - offset); };
    mapping.yOfValue = [owner, channel, offset](double value) -> std::optional<int32_t> {
        const std::optional<int32_t> y = owner->yForValue(value, channel);
        return y ? std::optional<int32_t>(*y + offset) : std::nullopt;
    };
    mapping.frequencyAtY = [owner, lane, offset](int32_t y) {
        const IWaveSceneSpectralDisplay* spectral = owner->spectralDisplay();
        return spectral ? spectral->frequencyAt(owner->zoning(), lane, y - offset) : 0.0;
    };
    const double step = LevelRulerNiceStep(labelSlots & ~1, mapping.verticalZoom, owner->displayType() == 3);
    LevelRulerTicks(mapping, unit, step, m_ticks);
    LevelRulerAlignLabels(m_ticks, unit);

    const int32_t right = width() - 1;
    for (const TLevelRulerTick& tick : m_ticks) {
        painter.setPen(tickColour);
        painter.drawLine(right - 3, tick.y, right + 1, tick.y);
        QRect label(1, tick.y - textHeight / 2, right - 6, textHeight);
        if (label.top() < rect.top())
            label.moveTop(rect.top());
        if (label.bottom() > rect.bottom())
            label.moveBottom(rect.bottom());
        painter.setPen(textColour);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
    m_paintedTicks.back() = m_ticks;
}

void TWaveLevelRuler::paintButton(QPainter& painter, const TButton& button)
{
    if ((button.kind == kMuteButton || button.kind == kSoloButton) && focusedPlaybackInForce())
        return;
    const bool hovered = button.kind == m_hoveredKind && button.ordinal == m_hoveredOrdinal;
    bool on = false;
    QString text;
    const char* icon = nullptr;
    const TWaveMuteSoloHandler handler(document());
    // Ordinals skip hidden lanes; the handler counts every cluster.
    const int32_t cluster = handler.clusterOfChannel(button.channel);
    const Wave::TOptions& options = Wave::CurrentOptions();
    switch (button.kind) {
    case kFoldButton:
        text = button.folded ? QStringLiteral("▸") : QStringLiteral("▾");
        break;
    case kMuteButton: {
        const uint64_t channels = handler.clusterChannels(cluster);
        TWave* wave = document();
        on = wave && channels && (wave->mutedChannels() & channels) == channels;
        text = QStringLiteral("M");
        icon = "track_control_mute 16";
        break;
    }
    case kSoloButton:
        on = handler.soloState(cluster) != TWaveMuteSoloHandler::kSoloOff;
        text = handler.soloState(cluster) == TWaveMuteSoloHandler::kSoloDefeat ? QStringLiteral("D")
                                                                                      : QStringLiteral("S");
        icon = handler.soloState(cluster) == TWaveMuteSoloHandler::kSoloDefeat ? "track_control_solo_defeat 16"
                                                                                      : "track_control_solo 16";
        break;
    case kCursorModeButton:
        on = options.waveEditCursorMode == 1;
        text = on ? QStringLiteral("=") : QStringLiteral("-");
        icon = on ? "channel_selection_both 16" : "channel_selection_single 16";
        break;
    default:
        on = options.playFocusedChannels != 0;
        text = QStringLiteral("P");
        icon = on ? "only_play_channels_with_cursor_on 16" : "only_play_channels_with_cursor_off 16";
        break;
    }
    const QRect box = button.rect.adjusted(1, 1, -1, -1);
    if (on || hovered)
        painter.fillRect(box, on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Midlight));
    // Without the picture (no icon files in this run) the button shows a letter.
    const QIcon picture = icon ? GetNamedIcon(icon) : QIcon();
    if (!picture.isNull()) {
        picture.paint(&painter, button.rect, Qt::AlignCenter, hovered ? QIcon::Active : QIcon::Normal,
                      on ? QIcon::On : QIcon::Off);
        return;
    }
    painter.setPen(palette().color(on ? QPalette::HighlightedText : QPalette::WindowText));
    painter.drawText(button.rect, Qt::AlignCenter, text);
}
