#include "source/wave_view/wave_control.h"

#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_zero_crossing.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_level_ruler.h"
#include "source/wave_view/wave_painter.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_zoom_factors.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/hint_texts.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"
#include "lib.qtx/source/widgets/widget_helpers.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The wheel step unit of the controls' wheel turns (an eighth of a notch is 15).
constexpr int kWaveControlWheelUnit = 30;
// Input gestures of this kind (touch-pad swipes) own the scrolling for a while.
constexpr int32_t kWaveControlGestureKind = 4;
constexpr int64_t kWaveControlGestureQuietMs = 250;
// Units of the vertical scroll range at zoom 1 (waveform) and of the full
// frequency range (spectral displays).
constexpr int64_t kWaveControlVerticalUnits = 10000;
constexpr int64_t kWaveControlFrequencyUnits = 20000;
// Full scale of the half floats of the peak images.
constexpr double kWaveControlPeakFullScale = 2048.0;
constexpr double kWaveControlFitHeadroom = 0.98;

// The wheel position of a value: the inverse of the map's positionToValue,
// which its own valueToPosition is not (it scales by the count, not the
// count minus one), so a wheel set from a value would drift by a step.
int WaveControlWheelPosition(const IMathMap& map, double value, bool logarithmic)
{
    const int32_t last = map.positionCount() - 1;
    const double lower = map.lowerValue();
    const double upper = map.upperValue();
    if (last < 1 || !(upper > lower) || !std::isfinite(value))
        return 0;
    value = std::clamp(value, lower, upper);
    const double fraction = logarithmic ? std::log(value / lower) / std::log(upper / lower)
                                        : (value - lower) / (upper - lower);
    return int(std::clamp<double>(std::round(fraction * last), 0.0, double(last)));
}

// Guards followLinked against the linked control following back.
int32_t g_waveControlFollowNesting = 0;

bool WaveControlIsSpectral(int32_t type)
{
    return type == kSpectrogramDisplay || type == kWaveletDisplay;
}

bool WaveControlIsWaveform(int32_t type)
{
    return type == kWaveformDisplay || type == kRainbowDisplay;
}

void WaveControlUpdateCommand(const char* key)
{
    if (WaveControlHooks().updateCommand)
        WaveControlHooks().updateCommand(key);
    else if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateAction(TActionKey(key));
}

QToolButton* WaveControlIconButton(QWidget* parent, const char* objectName, const char* icon, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCheckable(checkable);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(12, 12));
    button->setAutoRaise(true);
    return button;
}

// --- settings groups ---

class TAutoSetting_WaveControl final : public TAutoSetting
{
public:
    TAutoSetting_WaveControl()
        : TAutoSetting(200, "WaveControl", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadWaveControlSettings(reader); }
    void write(TArchiveSerializer& writer) override { WriteWaveControlSettings(writer); }
};

TAutoSetting_WaveControl waveControlGroup;

class TAutoSetting_LevelRulerFormat final : public TAutoSetting
{
public:
    TAutoSetting_LevelRulerFormat()
        : TAutoSetting(200, "LevelRulerFormat", 7)
    {
    }
    void read(TArchiveDeserializer& reader) override { ReadLevelRulerFormatSettings(reader); }
    void write(TArchiveSerializer& writer) override { WriteLevelRulerFormatSettings(writer); }
};

TAutoSetting_LevelRulerFormat levelRulerFormatGroup;

} // namespace

// ---------------------------------------------------------------- settings

float& TWaveControlOverlays::opacity(int32_t displayType)
{
    if (displayType == kWaveformDisplay)
        return waveformOpacity;
    if (displayType == kRainbowDisplay)
        return rainbowOpacity;
    return spectrogramOpacity;
}

bool& TWaveControlOverlays::enabled(int32_t displayType)
{
    if (displayType == kWaveformDisplay)
        return waveformOn;
    if (displayType == kRainbowDisplay)
        return rainbowOn;
    return spectrogramOn;
}

TWaveControlSettings& WaveControlSettings()
{
    static TWaveControlSettings settings;
    return settings;
}

void ReadWaveControlSettings(TArchiveDeserializer& reader)
{
    TWaveControlSettings& settings = WaveControlSettings();
    {
        const TArchiveReadSection section(reader, "wsc");
        if (section.exists()) {
            for (int32_t i = 0; i < 2; ++i) {
                const TArchiveReadSection view(reader, TArchiveKey("vw", i));
                if (!view.exists())
                    continue;
                TWaveControlOverlays& record = settings.views[size_t(i)];
                record.spectrogramOpacity = reader.readFloat(record.spectrogramOpacity, "spo");
                record.spectrogramOn = reader.readBool(record.spectrogramOn, "spa");
                record.waveformOpacity = reader.readFloat(record.waveformOpacity, "rwo");
                record.waveformOn = reader.readBool(record.waveformOn, "rwa");
                record.rainbowOpacity = reader.readFloat(record.rainbowOpacity, "rro");
                record.rainbowOn = reader.readBool(record.rainbowOn, "rra");
                record.faz = reader.readBool(record.faz, "faz");
                (void)reader.readBool(record.editIndicators, "edm");
            }
        }
    }
    // The stored edit-indicator switch is not honoured: the scene decides
    // once it has the document.
    for (TWaveControlOverlays& record : settings.views)
        record.editIndicators = false;
    settings.lastSelectedWaveformType = reader.readInt(settings.lastSelectedWaveformType, "lastSelectedWaveformType");
}

void WriteWaveControlSettings(TArchiveSerializer& writer)
{
    const TWaveControlSettings& settings = WaveControlSettings();
    {
        const TArchiveWriteSection section(writer, "wsc");
        for (int32_t i = 0; i < 2; ++i) {
            const TArchiveWriteSection view(writer, TArchiveKey("vw", i));
            const TWaveControlOverlays& record = settings.views[size_t(i)];
            writer.writeFloat(record.spectrogramOpacity, "spo");
            writer.writeBool(record.spectrogramOn, "spa");
            writer.writeFloat(record.waveformOpacity, "rwo");
            writer.writeBool(record.waveformOn, "rwa");
            writer.writeFloat(record.rainbowOpacity, "rro");
            writer.writeBool(record.rainbowOn, "rra");
            writer.writeBool(record.faz, "faz");
            writer.writeBool(record.editIndicators, "edm");
        }
    }
    writer.writeInt(settings.lastSelectedWaveformType, "lastSelectedWaveformType");
}

void ReadLevelRulerFormatSettings(TArchiveDeserializer& reader)
{
    TWaveControlSettings& settings = WaveControlSettings();
    settings.mainLevelUnit = reader.readInt(settings.mainLevelUnit, "defWaveMainLevelUnit");
    settings.altLevelUnit = reader.readInt(settings.altLevelUnit, "defWaveAltLevelUnit");
}

void WriteLevelRulerFormatSettings(TArchiveSerializer& writer)
{
    const TWaveControlSettings& settings = WaveControlSettings();
    writer.writeInt(settings.mainLevelUnit, "defWaveMainLevelUnit");
    writer.writeInt(settings.altLevelUnit, "defWaveAltLevelUnit");
}

const QList<TWaveDisplayMode>& WaveDisplayModes()
{
    static const QList<TWaveDisplayMode> modes = {
        {kWaveformDisplay, QCoreApplication::translate("TWaveControl", "Waveform"),
         QCoreApplication::translate("TWaveControl", "This selects the standard waveform display mode.")},
        {kRainbowDisplay, QCoreApplication::translate("TWaveControl", "Rainbow"),
         QCoreApplication::translate("TWaveControl",
                                     "This selects the waveform display dependent on the spectral contents.")},
        {kSpectrogramDisplay, QCoreApplication::translate("TWaveControl", "Spectrogram"),
         QCoreApplication::translate(
             "TWaveControl", "This selects the spectral display, where the audio is shown as a spectrogram.")},
    };
    return modes;
}

TWaveControlHooks& WaveControlHooks()
{
    static TWaveControlHooks hooks;
    return hooks;
}

double WaveVisiblePeakMagnitude(const TPeak* const* channels, int32_t channelCount, int32_t count)
{
    double maximum = 0.0;
    double minimum = 0.0;
    for (int32_t channel = 0; channel < channelCount; ++channel) {
        const TPeak* columns = channels[channel];
        if (!columns)
            continue;
        for (int32_t i = 0; i < count; ++i) {
            const double first = WavePainterHalfValue(columns[i].maximum);
            const double second = WavePainterHalfValue(columns[i].minimum);
            if (first > maximum)
                maximum = first;
            else if (first < minimum)
                minimum = first;
            if (second < minimum)
                minimum = second;
        }
    }
    return std::max(std::fabs(maximum), std::fabs(minimum)) * (1.0 / kWaveControlPeakFullScale);
}

// ---------------------------------------------------------------- the form

void Ui_WaveControl::setupUi(QWidget* control, TWaveControl* owner, int32_t overviewIndex)
{
    control->setObjectName(QStringLiteral("WaveControl"));
    control->resize(968, 530);

    auto* column = new QVBoxLayout(control);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(0);
    m_levelRuler = new TWaveLevelRuler(control);
    m_levelRuler->setObjectName(QStringLiteral("m_levelRuler"));
    m_levelRuler->setMinimumSize(32, 16);
    m_levelRuler->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    hboxLayout->addWidget(m_levelRuler);
    m_scene = new TWaveScene(owner, overviewIndex);
    m_scene->setObjectName(QStringLiteral("m_scene"));
    m_scene->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hboxLayout->addWidget(m_scene, 1);

    vboxLayout = new QVBoxLayout();
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(1);
    m_vertScrollBar = new TScrollBar(control);
    m_vertScrollBar->setObjectName(QStringLiteral("m_vertScrollBar"));
    m_vertScrollBar->setOrientation(Qt::Vertical);
    vboxLayout->addWidget(m_vertScrollBar, 1);
    m_buttonAutoVertZoom = WaveControlIconButton(control, "m_buttonAutoVertZoom", ":/icons/zoom_auto_vertical 12.png",
                                                 true);
    m_buttonAutoVertZoom->hide();
    vboxLayout->addWidget(m_buttonAutoVertZoom);
    m_vertZoomWheel = new QtThumbWheel(control);
    m_vertZoomWheel->setObjectName(QStringLiteral("m_vertZoomWheel"));
    m_vertZoomWheel->setOrientation(Qt::Vertical);
    m_vertZoomWheel->setFocusPolicy(Qt::NoFocus);
    m_vertZoomWheel->setMinimumSize(0, 30);
    m_vertZoomWheel->setMaximumSize(30, 72);
    m_vertZoomWheel->setToolTip(QCoreApplication::translate("WaveControl", "Vertical Zoom"));
    vboxLayout->addWidget(m_vertZoomWheel);
    hboxLayout->addLayout(vboxLayout);
    column->addLayout(hboxLayout, 1);

    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    hboxLayout1->setSpacing(1);
    m_midSide = WaveControlIconButton(control, "m_midSide", ":/icons/waveform_left_right 12.png", true);
    hboxLayout1->addWidget(m_midSide);
    m_sceneSwitches = new QTabBar(control);
    m_sceneSwitches->setObjectName(QStringLiteral("m_sceneSwitches"));
    m_sceneSwitches->setDrawBase(false);
    m_sceneSwitches->setExpanding(false);
    hboxLayout1->addWidget(m_sceneSwitches);
    m_opacityWheel = new QtThumbWheel(control);
    m_opacityWheel->setObjectName(QStringLiteral("m_opacityWheel"));
    m_opacityWheel->setOrientation(Qt::Horizontal);
    m_opacityWheel->setFocusPolicy(Qt::NoFocus);
    // -1 stands for "no overlay value" on the displays whose wheel shows none.
    m_opacityWheel->setRange(-1, 100);
    m_opacityWheel->setToolTip(QCoreApplication::translate("WaveControl", "Overlay Transparency"));
    hboxLayout1->addWidget(m_opacityWheel);
    m_viewSettings = WaveControlIconButton(control, "m_viewSettings", ":/icons/options 12.png", false);
    hboxLayout1->addWidget(m_viewSettings);
    m_sync = WaveControlIconButton(control, "m_sync", ":/icons/switch_vertical 12.png", true);
    m_sync->setToolTip(QCoreApplication::translate("WaveControl", "Synchronize top and bottom views"));
    m_sync->setWhatsThis(QCoreApplication::translate(
        "WaveControl", "When activated, the top and bottom views automatically display the same audio range."));
    hboxLayout1->addWidget(m_sync);
    m_viewEditMarks = WaveControlIconButton(control, "m_viewEditMarks", ":/icons/mark_visualization_switch 12.png",
                                            true);
    m_viewEditMarks->hide();
    hboxLayout1->addWidget(m_viewEditMarks);
    m_horzScrollBar = new TScrollBar(control);
    m_horzScrollBar->setObjectName(QStringLiteral("m_horzScrollBar"));
    m_horzScrollBar->setOrientation(Qt::Horizontal);
    hboxLayout1->addWidget(m_horzScrollBar, 1);
    m_navigationSyncButton = WaveControlIconButton(control, "m_navigationSyncButton", ":/icons/share 12.png", true);
    m_navigationSyncButton->setWhatsThis(QCoreApplication::translate(
        "WaveControl",
        "When this option is activated, any scrolling, zooming or selection actions will be mirrored in all other "
        "editors that also have this option enabled. This feature is useful for visually comparing audio "
        "materials."));
    hboxLayout1->addWidget(m_navigationSyncButton);
    m_horzZoomControl = new QtThumbWheel(control);
    m_horzZoomControl->setObjectName(QStringLiteral("m_horzZoomControl"));
    m_horzZoomControl->setOrientation(Qt::Horizontal);
    m_horzZoomControl->setFocusPolicy(Qt::NoFocus);
    m_horzZoomControl->setToolTip(QCoreApplication::translate("WaveControl", "Horizontal Zoom"));
    hboxLayout1->addWidget(m_horzZoomControl);
    column->addLayout(hboxLayout1);
}

// ---------------------------------------------------------------- construction

TWaveControl::TWaveControl(QWidget* parent, bool overview)
    : QWidget(parent)
    , TEventPublisher(QByteArrayLiteral("WaveControl"), 5)
    , TEventObserver(QByteArrayLiteral("TWaveControl"))
    , TChiefOperator("WaveControl", 0)
    , m_overview(overview ? 1 : 0)
{
    setMaxCount(kNavigationHistorySize);
    m_baselineSnapshot = std::make_shared<TWaveViewSnapshot>();
    m_vertZoomMapWaveform.setRange(1.0, 1048576.0, 5);
    m_vertZoomMapSpectral.setRange(1.0, 100.0, 1000);

    setupUi(this, this, m_overview);
    configureZoomWheel(1, 1, 1.0);
    // The window's splitter may give an overview less than the form's rows
    // ask for; the scene keeps at least the level ruler's height.
    setMinimumHeight(m_levelRuler->minimumHeight());
    SetToolTipFromAction(m_sync, m_sync->toolTip(),
                         MainWindowRegistry() ? MainWindowRegistry()->action(TActionKey("ActMainViewSync")) : nullptr);
    setUpDisplayTabs();
    connect(m_sceneSwitches, &QTabBar::currentChanged, this, &TWaveControl::_NewWaveRepresentation);

    const int32_t startType =
        WaveControlSettings().lastSelectedWaveformType == 2 ? int32_t(kRainbowDisplay) : int32_t(kWaveformDisplay);
    m_scene->setDisplayType(startType);
    m_lastWaveformType = startType;
    {
        const QSignalBlocker blocker(m_sceneSwitches);
        m_sceneSwitches->setCurrentIndex(WaveTabIndex(startType));
    }

    connect(m_viewSettings, &QToolButton::clicked, this, &TWaveControl::_ViewSettings);
    connect(m_sync, &QToolButton::clicked, this, &TWaveControl::_SyncViews);
    connect(m_vertScrollBar, &TScrollBar::signalDoubleClick, this, &TWaveControl::_ResetVerticalOffset);
    connect(m_horzZoomControl, &QtThumbWheel::signalDoubleClick, this, &TWaveControl::_ResetHorizontalZoom);
    connect(m_vertZoomWheel, &QtThumbWheel::signalPressed, this, [this] { onVertZoomWheelPressed(); });
    connect(m_vertZoomWheel, &QtThumbWheel::signalDoubleClick, this, [this] { onVertZoomWheelDoubleClick(); });

    m_vertScrollBar->setWhatsThis(
        tr("Move the waveform up and down.\n\nDouble-click to set the centered position."));
    m_horzScrollBar->setWhatsThis(tr("Move to display the waveform on the left or right."));
    m_scene->installEventFilter(this);
    setUpVerticalZoom();
}

TWaveControl::~TWaveControl()
{
    // The children outlive this part of the control: nothing of theirs may
    // reach it while they go.
    m_scene->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    if (m_subscribed && m_document)
        m_document->eventPublisher().unsubscribeTarget(this);
    // Operations point back at the control: drop them while it is whole.
    m_navigationStep.pending.reset();
    m_latestSnapshot.reset();
    m_baselineSnapshot.reset();
    clearHistory();
    if (m_linked && m_linked->m_linked == this)
        m_linked->m_linked = nullptr;
}

void TWaveControl::setUpDisplayTabs()
{
    const QSignalBlocker blocker(m_sceneSwitches);
    while (m_sceneSwitches->count() > 0)
        m_sceneSwitches->removeTab(0);
    for (const TWaveDisplayMode& mode : WaveDisplayModes()) {
        const int tab = m_sceneSwitches->addTab(mode.name);
        m_sceneSwitches->setTabToolTip(tab, mode.toolTip);
        m_sceneSwitches->setTabData(tab, mode.displayType);
    }
}

void TWaveControl::setDisplayTabToolTips()
{
    static constexpr const char* kMainKeys[] = {"ActMainViewWaveform", "ActMainViewRainbow", "ActMainViewSpectrum"};
    static constexpr const char* kOverviewKeys[] = {"ActOverViewWaveform", "ActOverViewRainbow",
                                                    "ActOverViewSpectrum"};
    const QString titles[] = {tr("Waveform Display"), tr("Rainbow Waveform"), tr("Spectrogram")};
    TActionRegistry* registry = MainWindowRegistry();
    for (int tab = 0; tab < 3 && tab < m_sceneSwitches->count(); ++tab) {
        const char* key = m_overview ? kOverviewKeys[tab] : kMainKeys[tab];
        const TAction* action = registry ? registry->action(TActionKey(key)) : nullptr;
        const QString shortcut = action ? ShortcutHintText(action, ShortcutTextBold) : QString();
        m_sceneSwitches->setTabToolTip(tab, shortcut.isEmpty() ? titles[tab]
                                                               : titles[tab] + QLatin1String("<br><br>") + shortcut);
    }
}

// ---------------------------------------------------------------- attaching

void TWaveControl::attach(TWaveView* window, TWave* document, const TWaveSceneState* savedState)
{
    m_window = window;
    m_document = TRetainPtr<TWave>(document);
    if (m_overview) {
        m_navigationSyncButton->hide();
    } else if (document) {
        document->eventPublisher().subscribe(nullptr, 0, this);
        document->eventPublisher().subscribe(nullptr, 1, this);
        m_subscribed = true;
    }

    setDisplayTabToolTips();
    m_midSide->hide();
    m_viewSettings->setToolTip(tr("Edit Settings..."));
    m_viewEditMarks->hide();
    if (!m_overview && window) {
        TAudioObjectView::setupNavigationSyncButton(window, m_navigationSyncButton);
        connect(this, &TWaveControl::signalNavigationEvent, window, &TWaveView::publishNavigationState);
    }
    m_buttonAutoVertZoom->hide();

    m_levelRuler->setUnit(m_overview ? WaveControlSettings().altLevelUnit : WaveControlSettings().mainLevelUnit);
    if (document) {
        connect(document, &TAudioObject::signalUpdatedChannels, this, &TWaveControl::repaintLevelRuler);
        connect(document, &TWave::signalMuteSoloChange, this, &TWaveControl::repaintLevelRuler);
    }
    // level ruler
    m_levelRuler->init(m_levelRuler->unit(), !m_overview);
    // level ruler end

    m_scene->setWhatsThis(
        m_overview ? tr("This is a secondary place to visualize various representations of the audio. It is usually "
                        "for overviews.")
                   : tr("This is the main place to visualize and interact with various representations of the "
                        "audio."));
    m_scene->setDocument(document, m_overview != 0, savedState);
    if (!savedState)
        applySavedTimeRulerDefault();
    {
        const QSignalBlocker blocker(m_sceneSwitches);
        m_sceneSwitches->setCurrentIndex(WaveTabIndex(m_scene->displayType()));
    }

    m_vertZoomMapWaveform.setRange(1.0, 1048576.0, 5);
    m_vertZoomMapSpectral.setRange(1.0, 100.0, 1000);
    setUpVerticalZoom();
    applyVerticalZoom();

    connect(m_vertZoomWheel, &QtThumbWheel::valueChanged, this, &TWaveControl::_OnVertZoomWheelChange);
    connect(m_horzZoomControl, &QtThumbWheel::valueChanged, this, &TWaveControl::_OnHorzZoomWheelChange);
    connect(m_opacityWheel, &QtThumbWheel::signalDoubleClick, this, [this] { onOpacityWheelDoubleClick(); });
    connect(m_opacityWheel, &QtThumbWheel::valueChanged, this, [this](int value) { onOpacityWheelChange(value); });
    m_horzScrollBar->rangeResizable = true;
    connect(m_horzScrollBar, &TScrollBar::signalNewScrollPosition, this, &TWaveControl::_GuiOnHorzScrolling);
    connect(m_horzScrollBar, &TScrollBar::signalResizedRange, this, &TWaveControl::_GuiOnResizedRange);
    connect(m_vertScrollBar, &TScrollBar::signalNewScrollPosition, this, &TWaveControl::_GuiOnVertScrolling);
    connect(m_scene, &TWaveScene::signalNewVisibleRange, this, [this] {
        syncHorizontalWidgets();
        followLinked();
    });
    connect(m_scene, &TWaveScene::signalSceneZoomingX, this, [this] { syncHorizontalWidgets(); });
    // Once the zoom has settled: the spectral displays keep their time scale.
    connect(
        m_scene, &TWaveScene::signalSceneZoomingX, this,
        [this] {
            if (WaveControlIsSpectral(m_scene->displayType()))
                checkSpectrogramZoomLimits();
        },
        Qt::QueuedConnection);
    if (document) {
        connect(document, &TAudioObject::signalNewSize, this, &TWaveControl::_OnNewAudioObjectSize);
        if (!m_overview)
            connect(document, &TAudioObject::signalNewCursorPosition, this, &TWaveControl::_NewCursorPosition);
        connect(document, &TAudioObject::signalChannelLayoutChange, this,
                [this] { applyDisplayType(m_scene->displayType(), true); });
        connect(document, &TAudioObject::signalNewCursorPosition, m_scene, [this] { m_scene->update(); });
        connect(document, &TAudioObject::signalUpdatedSelectedRange, m_scene, [this] { m_scene->update(); });
    }

    m_baselineSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kNavigationStep);
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
    applyDisplayType(m_scene->displayType(), false);
    syncHorizontalWidgets();
    connectDisplaySwitches();
}

void TWaveControl::onObservedEvent(int32_t, int64_t, double, int64_t, const QVariant&, TEventPublisher*, int32_t)
{
    // Subscribed to the document's events 0 and 1; nothing to do with them yet.
}

TWaveControl* TWaveControl::otherControl() const
{
    if (!m_window)
        return nullptr;
    return m_overview ? m_window->mainControl() : m_window->overviewControl();
}

int32_t TWaveControl::effectiveTool() const
{
    return m_window ? m_window->effectiveTool(!m_overview) : int32_t(kWaveToolRangeSelection);
}

// ---------------------------------------------------------------- linking

void TWaveControl::linkTo(TWaveControl* other)
{
    m_linked = other;
    {
        const QSignalBlocker blocker(m_sync);
        m_sync->setChecked(other != nullptr);
    }
    WaveControlUpdateCommand("ActMainViewSync");
}

void TWaveControl::followLinked()
{
    if (!m_linked || g_waveControlFollowNesting > 0)
        return;
    ++g_waveControlFollowNesting;
    m_linked->scene()->setVisibleRange(m_scene->firstVisibleFrame(), m_scene->lastVisibleFrame(), true);
    --g_waveControlFollowNesting;
}

// ---------------------------------------------------------------- display type

void TWaveControl::applyDisplayType(int32_t type, bool force)
{
    if (type != m_scene->displayType() || force) {
        m_scene->runPendingSpectralCall();
        m_scene->setDisplayType(type);
    }
    {
        const QSignalBlocker blocker(m_opacityWheel);
        int value = -1;
        if (WaveControlIsWaveform(type))
            value = int(std::lround(double(overlays().opacity(type)) * 100.0));
        m_opacityWheel->setValue(value);
    }
    if (WaveControlIsWaveform(type)) {
        m_opacityWheel->setToolTip(tr("Loudness RMS overlay"));
        m_opacityWheel->setWhatsThis(QCoreApplication::translate(
            "Audio",
            "Click and drag to progressively display the loudness RMS overlay.\n\nDouble-click to enable or disable "
            "this feature."));
        m_vertZoomWheel->setToolTip(tr("Waveform Vertical Zoom"));
        m_vertZoomWheel->setWhatsThis(QCoreApplication::translate(
            "Audio",
            "Click and drag to vertically zoom the waveform. A green LED lights up when the zoom is active.\n\n"
            "Double-click to reset the zoom level."));
    } else {
        m_opacityWheel->setToolTip(tr("Waveform overlay"));
        m_opacityWheel->setWhatsThis(QCoreApplication::translate(
            "Audio",
            "Click and drag to progressively display the waveform as an overlay.\n\nDouble-click to enable or "
            "disable this feature."));
        m_vertZoomWheel->setToolTip(tr("Frequency Range Zoom"));
        m_vertZoomWheel->setWhatsThis(QCoreApplication::translate(
            "Audio",
            "Click and drag to zoom into a specific frequency range. A green LED indicates when the frequency range "
            "is less than full.\n\nDouble-click to reset the zoom to the full frequency range."));
    }
    m_viewSettings->setEnabled(type != kRainbowDisplay);

    showVerticalRange(verticalState().range);
    m_scene->forceUpdate(EChangeScope::View);
    setUpVerticalZoom();
    if (verticalState().range.isEmpty() && WaveControlIsSpectral(m_scene->displayType())) {
        verticalState().range = TScrollBarRange{0, kWaveControlFrequencyUnits, kWaveControlFrequencyUnits, 100};
        showVerticalRange(verticalState().range);
    }
    m_scene->update();
    repaintLevelRuler();

    if (m_window)
        m_window->refreshToolCommands();
    for (const char* key : m_overview ? std::array<const char*, 3>{"ActOverViewWaveform", "ActOverViewRainbow",
                                                                   "ActOverViewSpectrum"}
                                      : std::array<const char*, 3>{"ActMainViewWaveform", "ActMainViewRainbow",
                                                                   "ActMainViewSpectrum"})
        WaveControlUpdateCommand(key);
    if (WaveControlIsWaveform(m_scene->displayType()))
        m_lastWaveformType = m_scene->displayType();
}

void TWaveControl::_NewWaveRepresentation(int tab)
{
    if (tab < 0 || tab >= m_sceneSwitches->count())
        return;
    const int32_t type = m_sceneSwitches->tabData(tab).toInt();
    applyDisplayType(type, false);
    if (!m_overview) {
        if (type == kWaveformDisplay)
            WaveControlSettings().lastSelectedWaveformType = 0;
        else if (type == kRainbowDisplay)
            WaveControlSettings().lastSelectedWaveformType = 2;
    }
}

void TWaveControl::_ViewSettings()
{
    if (WaveControlHooks().showDisplaySettings)
        WaveControlHooks().showDisplaySettings(this, m_scene->displayType());
}

void TWaveControl::_SyncViews(bool on)
{
    if (m_window)
        m_window->setViewsSynchronised(on, this);
}

TWaveControlOverlays& TWaveControl::overlays() const
{
    return WaveControlSettings().views[m_overview ? 1 : 0];
}

void TWaveControl::onOpacityWheelChange(int value)
{
    const int32_t type = m_scene->displayType();
    TWaveControlOverlays& record = overlays();
    const float opacity = std::clamp(float(value) / 100.0f, 0.0f, 1.0f);
    record.opacity(type) = opacity;
    if (opacity > 0.0f)
        record.enabled(type) = true;
    m_scene->forceUpdate(EChangeScope::View);
}

void TWaveControl::onOpacityWheelDoubleClick()
{
    const int32_t type = m_scene->displayType();
    TWaveControlOverlays& record = overlays();
    record.enabled(type) = !record.enabled(type);
    if (record.enabled(type) && record.opacity(type) == 0.0f)
        record.opacity(type) = 0.5f;
    m_scene->forceUpdate(EChangeScope::View);
}

int32_t TWaveControl::mixedChannelIndex(int32_t kind) const
{
    if (m_stereoDisplayMode != 1)
        return 0;
    return kind == 1 ? 4 : kind == 2 ? 5 : 0;
}

void TWaveControl::repaintLevelRuler()
{
    m_levelRuler->update();
}

bool TWaveControl::cursorVisible() const
{
    return TAudioObjectView::isCursorShown(m_window);
}

// ---------------------------------------------------------------- vertical zoom

TWaveControl::TVerticalZoomState& TWaveControl::verticalState()
{
    return m_verticalStates[WaveControlIsSpectral(m_scene->displayType()) ? 1 : 0];
}

const TWaveControl::TVerticalZoomState& TWaveControl::verticalState() const
{
    return m_verticalStates[WaveControlIsSpectral(m_scene->displayType()) ? 1 : 0];
}

const IMathMap& TWaveControl::verticalZoomMap() const
{
    if (WaveControlIsSpectral(m_scene->displayType()))
        return m_vertZoomMapSpectral;
    return m_vertZoomMapWaveform;
}

void TWaveControl::showVerticalRange(const TScrollBarRange& range)
{
    // Only shows the state: the bar's own scroll signal would echo it back.
    const QSignalBlocker blocker(m_vertScrollBar);
    m_vertScrollBar->SetRange(range);
}

void TWaveControl::setUpVerticalZoom()
{
    const IMathMap& map = verticalZoomMap();
    const QSignalBlocker blocker(m_vertZoomWheel);
    m_vertZoomWheel->setRange(0, std::max(0, map.positionCount() - 1));
    m_vertZoomWheel->setSingleStep(1);
    m_vertZoomWheel->setPageStep(std::max(1, map.positionCount() / 10));
    m_vertZoomWheel->setValue(WaveControlWheelPosition(map, verticalState().zoom, &map == &m_vertZoomMapWaveform));
}

void TWaveControl::applyVerticalZoom()
{
    TVerticalZoomState& state = verticalState();
    const bool spectral = WaveControlIsSpectral(m_scene->displayType());
    const int64_t page = spectral ? kWaveControlFrequencyUnits : kWaveControlVerticalUnits;
    const int64_t total = int64_t(std::llround(double(page) * state.zoom));
    const int64_t position = std::max<int64_t>(0, (total - page) / 2);
    state.range = TScrollBarRange{position, total, page, std::max<int64_t>(1, page / 100)};
    showVerticalRange(state.range);
}

void TWaveControl::setVerticalZoom(double zoom)
{
    const IMathMap& map = verticalZoomMap();
    // NaN and values outside the wheel's range never reach the painter.
    if (!std::isfinite(zoom))
        zoom = 1.0;
    zoom = std::clamp(zoom, map.lowerValue(), map.upperValue());
    verticalState().zoom = zoom;
    applyVerticalZoom();
    {
        const QSignalBlocker blocker(m_vertZoomWheel);
        m_vertZoomWheel->setValue(WaveControlWheelPosition(map, zoom, &map == &m_vertZoomMapWaveform));
    }
    m_vertZoomWheel->update();
    m_scene->invalidateBackground();
    repaintLevelRuler();
    emit signalVerticalZoomChange();
}

void TWaveControl::setVerticalPosition(double position)
{
    m_verticalPosition = std::isfinite(position) ? position : 1.0;
    m_scene->invalidateBackground();
}

void TWaveControl::fitVerticalZoom()
{
    if (!m_document || !WaveControlIsWaveform(m_scene->displayType()))
        return;
    const int32_t channels = std::clamp(m_document->audioFormat().channelLayout.channelCount, 0, 64);
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    if (channels == 0 || last < first)
        return;
    // At most one value pair per pixel column.
    const double framesPerColumn =
        std::max(m_scene->samplesPerPixel(), double(last - first + 1) / double(std::max(1, m_scene->width())));
    std::array<const TPeak*, 64> columns{};
    int32_t count = 0;
    const int32_t status = m_scene->peakSource().readPeaks(
        midSideDisplay() && channels == 2, channels, TTimelineZoom::samplesPerPixel(std::max(1.0, framesPerColumn)),
        first, last, columns, count);
    if (status != 0)
        return;
    const double peak = WaveVisiblePeakMagnitude(columns.data(), channels, std::max(0, count));
    if (peak > 0.0)
        setVerticalZoom(kWaveControlFitHeadroom / peak);
}

void TWaveControl::onVertZoomWheelPressed()
{
    if (m_automaticVerticalZoom)
        m_automaticVerticalZoom = false;
}

void TWaveControl::onVertZoomWheelDoubleClick()
{
    if (verticalZoomFactor() == 1.0) {
        fitVerticalZoom();
        return;
    }
    _ResetVerticalZoom();
    _ResetVerticalOffset();
}

void TWaveControl::_ResetVerticalZoom()
{
    setVerticalZoom(1.0);
}

void TWaveControl::_ResetVerticalOffset()
{
    TVerticalZoomState& state = verticalState();
    state.range.position = std::max<int64_t>(0, (state.range.total - state.range.page) / 2);
    showVerticalRange(state.range);
    m_scene->invalidateBackground();
    repaintLevelRuler();
}

void TWaveControl::_OnVertZoomWheelChange(int index)
{
    setVerticalZoom(verticalZoomMap().positionToValue(index, false));
}

void TWaveControl::_GuiOnVertScrolling(int64_t pos)
{
    TVerticalZoomState& state = verticalState();
    state.range.position = std::clamp<int64_t>(pos, 0, std::max<int64_t>(0, state.range.total - state.range.page));
    showVerticalRange(state.range);
    if (state.range.total > 0)
        m_verticalPosition =
            (double(state.range.position) + double(state.range.page) / 2.0) / double(state.range.total);
    m_scene->invalidateBackground();
    repaintLevelRuler();
}

// ---------------------------------------------------------------- horizontal zoom and scrolling

int64_t TWaveControl::displayExtent() const
{
    return m_document ? std::max<int64_t>(1, m_document->displayLength()) : 1;
}

int64_t TWaveControl::pixelsToFrames(int64_t pixels) const
{
    return m_scene->pixelsToFrames(pixels);
}

QString TWaveControl::frameText(int64_t frame) const
{
    return m_scene->frameText(frame);
}

void TWaveControl::recomputeHorizontal(int32_t width)
{
    // From 32 pixels per sample to the whole extent across the width.
    configureZoomWheel(width, displayExtent(), m_scene->samplesPerPixel());
    syncHorizontalWidgets();
}

void TWaveControl::syncHorizontalWidgets()
{
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    const int64_t visible = std::max<int64_t>(1, last - first + 1);
    const int64_t total = std::max(displayExtent(), first + visible);
    {
        // The bar only shows the scene's range here; nothing may scroll back.
        const QSignalBlocker barBlocker(m_horzScrollBar);
        m_horzScrollBar->SetRange(first, total, visible, std::max<int64_t>(1, visible / 10));
    }
    if (m_scene->samplesPerPixel() > 0.0)
        SetZoomWheelPosition(m_horzZoomControl, m_scene->samplesPerPixel(), m_horzZoomMap);
}

void TWaveControl::_OnHorzZoomWheelChange(int index)
{
    const int32_t direction = m_horzZoomHint;
    m_horzZoomHint = 0;
    const int32_t last = m_horzZoomMap.positionCount() - 1;
    if (last < 1 || m_scene->width() <= 0)
        return;
    const TScopedNavigationStep step(this, false, false, m_overview != 0);
    // Turning the wheel up zooms in: the widest factor sits at position 0.
    double factor = m_horzZoomMap.positionToValue(last - std::clamp(index, 0, last), false);
    if (index > 0 && index < last) {
        // Zoom keys and wheel turns land on whole samples or whole pixels.
        if (direction != 0) {
            const double current = m_scene->samplesPerPixel() > 0.0 ? m_scene->samplesPerPixel() : 1.0;
            factor = SnapZoomFactor(direction == 1, factor, current, devicePixelRatioF());
        }
        factor = clampedZoomFactor(factor);
        SetZoomWheelPosition(m_horzZoomControl, factor, m_horzZoomMap);
    }
    int64_t anchor = -1;
    int32_t anchorPixel = 0;
    bool centre = true;
    if (m_wheelNesting > 0) {
        // A mouse wheel zooms around the frame under the pointer, or with
        // Shift around the edit cursor.
        const int32_t width = m_scene->width();
        centre = false;
        const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers() | GetAsyncKeyboardModifiers();
        if (held.testFlag(Qt::ShiftModifier) && m_document) {
            anchor = m_document->cursorPosition();
            const bool shown = anchor >= m_scene->firstVisibleFrame() && anchor <= m_scene->lastVisibleFrame();
            anchorPixel = shown ? int32_t(std::clamp<int64_t>(m_scene->frameToX(anchor), 0, width)) : width / 2;
        } else {
            anchorPixel = std::clamp(m_wheelPointerX, 0, width);
            anchor = m_scene->xToFrame(anchorPixel);
        }
    }
    setZoomFactor(factor, anchor, anchorPixel, centre, false);
}

void TWaveControl::_ResetHorizontalZoom()
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers() | GetAsyncKeyboardModifiers();
    if (held.testFlag(Qt::ControlModifier) && m_document) {
        zoomToRange(0, m_document->length() - 1, 0, true);
        return;
    }
    m_horzZoomControl->setValue(m_horzZoomControl->minimum());
}

void TWaveControl::_GuiOnHorzScrolling(int64_t pos)
{
    const TScopedNavigationStep step(this, false, false, m_overview != 0);
    const int64_t span = m_scene->lastVisibleFrame() - m_scene->firstVisibleFrame();
    const int64_t first = std::clamp<int64_t>(pos, 0, std::max<int64_t>(0, displayExtent() - span - 1));
    m_scene->setVisibleRange(first, first + span, false);
}

void TWaveControl::_GuiOnResizedRange(EAbsolutePosition fixedEdge, double rangePercent, double)
{
    if (!std::isfinite(rangePercent) || rangePercent <= 0.0)
        return;
    const TScopedNavigationStep step(this, false, false, m_overview != 0);
    const int64_t extent = displayExtent();
    const int64_t length = std::max<int64_t>(1, int64_t(std::llround(std::min(1.0, rangePercent) * double(extent))));
    int64_t first = m_scene->firstVisibleFrame();
    if (fixedEdge == EAbsolutePosition::End)
        first = m_scene->lastVisibleFrame() + 1 - length;
    first = std::clamp<int64_t>(first, 0, std::max<int64_t>(0, extent - length));
    m_scene->setVisibleRange(first, first + length - 1, true);
}

void TWaveControl::scrollToShow(int64_t frame, int32_t side)
{
    const TScopedNavigationStep step(this, false, false, m_overview != 0);
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    if (frame >= first && frame <= last)
        return;
    const int64_t span = std::max<int64_t>(0, last - first);
    int64_t start = frame - span / 2;
    if (side == 1)
        start = frame;
    else if (side == 2)
        start = frame - span;
    m_scene->setVisibleRange(std::max<int64_t>(0, start), std::max<int64_t>(0, start) + span, false);
}

void TWaveControl::setCursorAndShow(TWave& document, int64_t position, int64_t channels, bool centre)
{
    const uint64_t mask = channels < 0 ? document.waveEditState().focusedChannels : uint64_t(channels);
    document.setCursor(mask, position, true, BUserAction(true));
    TWaveView* view = TWaveView::viewOf(&document);
    TWaveControl* control = view ? view->mainControl() : nullptr;
    if (!control)
        return;
    const TScopedNavigationStep step(control);
    const int64_t cursor = document.cursorPosition();
    if (centre && (cursor < control->m_scene->firstVisibleFrame() || cursor > control->m_scene->lastVisibleFrame())) {
        const int64_t span = control->m_scene->lastVisibleFrame() - control->m_scene->firstVisibleFrame();
        const int64_t first = std::max<int64_t>(0, cursor - span / 2);
        control->m_scene->setVisibleRange(first, first + span, false);
        return;
    }
    control->scrollToShow(cursor, 0);
}

void TWaveControl::nudgeHorizontalZoom()
{
    const double zoom = m_scene->samplesPerPixel();
    if (zoom <= 0.0)
        return;
    m_scene->setSamplesPerPixel(zoom / 2.0);
    m_scene->setSamplesPerPixel(zoom);
}

int64_t TWaveControl::clampAndSnap(int32_t kind, int64_t frame) const
{
    if (!m_document)
        return std::max<int64_t>(0, frame);
    const int64_t length = m_document->length();
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, length));
    if (!Wave::Preferences().snapToZeroCrossing || !WaveControlIsWaveform(m_scene->displayType()))
        return frame;
    switch (kind) {
    case 0:
    case 6:
    case 8:
    case 11:
        return FindZeroCrossing(*m_document, frame, m_document->channelMask(), 0);
    case 7:
    case 9:
    case 12:
        return FindZeroCrossing(*m_document, frame, m_document->channelMask(), std::max<int64_t>(0, length - 1));
    default:
        return frame;
    }
}

int64_t TWaveControl::adjustMarkerPosition(int32_t type, int64_t position) const
{
    return clampAndSnap(type, position);
}

void InstallWaveMarkerAdjuster()
{
    TWave::setMarkerAdjusterLookup([](TWave& wave) -> const IMarkerPositionAdjuster* {
        TWaveView* view = TWaveView::viewOf(&wave);
        return view ? view->mainControl() : nullptr;
    });
}

void TWaveControl::_OnNewAudioObjectSize()
{
    if (!m_document)
        return;
    const int64_t lastFrame = m_document->length() - 1;
    if (lastFrame < m_scene->firstVisibleFrame())
        m_scene->setVisibleRange(0, std::max<int64_t>(0, lastFrame), true);
    ++m_layoutNesting;
    recomputeHorizontal(m_scene->width());
    --m_layoutNesting;
    m_scene->update();
}

// ---------------------------------------------------------------- events

bool TWaveControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scene && event->type() == QEvent::Resize) {
        const int32_t width = static_cast<QResizeEvent*>(event)->size().width();
        if (width != m_lastSceneWidth)
            layoutForWidth(width);
    }
    return QWidget::eventFilter(watched, event);
}

void TWaveControl::layoutForWidth(int32_t width)
{
    ++m_layoutNesting;
    const bool quitting = TheApplication() && TheApplication()->isQuitting();
    if (height() > 0 && m_window && !quitting) {
        if (!m_initialised) {
            if (m_scene->lastVisibleFrame() < m_scene->firstVisibleFrame())
                m_scene->initialZoom(width);
            else
                m_scene->fitWidth(width);
        } else {
            const int64_t first = m_scene->firstVisibleFrame();
            m_scene->setVisibleRange(first, first + pixelsToFrames(width) - 1, false);
        }
        recomputeHorizontal(width);
        if (width > 0) {
            m_lastSceneWidth = width;
            if (!m_initialised)
                DelayedCall(this, "_InitializationFullyDone", 0);
        }
    }
    --m_layoutNesting;
}

void TWaveControl::_InitializationFullyDone()
{
    if (m_lastSceneWidth <= 0 || m_initialised)
        return;
    const int64_t first = m_scene->firstVisibleFrame();
    const int64_t last = m_scene->lastVisibleFrame();
    if (last < first)
        return;
    m_initialised = true;
    if (last - first + 1 < pixelsToFrames(m_scene->width()))
        layoutForWidth(m_scene->width());
}

void TWaveControl::wheelEvent(QWheelEvent* event)
{
    event->accept();
    ++m_wheelNesting;
    m_wheelPointerX = m_scene->mapFrom(this, event->position().toPoint()).x();
    bool forward = false;
    const int steps = m_wheel.step(DominantWheelDelta(event->angleDelta()), forward, kWaveControlWheelUnit);
    if (steps > 0) {
        constexpr Qt::KeyboardModifiers kHeld =
            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        const Qt::KeyboardModifiers application =
            (event->modifiers() | QGuiApplication::keyboardModifiers()) & kHeld;
        const Qt::KeyboardModifiers system = GetAsyncKeyboardModifiers() & kHeld;
        const Qt::MouseButtons buttons = event->buttons() | GetAsyncMouseButtons();
        const bool wheelOption = WaveControlHooks().wheelOption && WaveControlHooks().wheelOption();
        const bool horizontalZoom = application.testFlag(Qt::ControlModifier) || system.testFlag(Qt::ControlModifier)
            || (buttons.testFlag(Qt::LeftButton) && wheelOption);
        const bool verticalZoom = !horizontalZoom
            && (application == Qt::ShiftModifier || system == Qt::ShiftModifier
                || buttons.testFlag(Qt::MiddleButton));
        if ((horizontalZoom || verticalZoom) && wheelOption)
            forward = !forward;
        bool gesture = false;
        if (WaveControlHooks().msSinceInputGesture) {
            const int64_t since = WaveControlHooks().msSinceInputGesture(kWaveControlGestureKind);
            gesture = since >= 0 && since < kWaveControlGestureQuietMs;
        }
        for (int i = 0; i < steps; ++i) {
            if (verticalZoom) {
                m_vertZoomWheel->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                                       : QAbstractSlider::SliderSingleStepSub);
            } else if (horizontalZoom) {
                m_horzZoomHint = forward ? 1 : 2;
                m_horzZoomControl->triggerAction(forward ? QAbstractSlider::SliderPageStepAdd
                                                         : QAbstractSlider::SliderPageStepSub);
            } else if (!buttons.testFlag(Qt::MiddleButton) && !gesture) {
                m_horzScrollBar->triggerAction(forward ? QAbstractSlider::SliderSingleStepSub
                                                       : QAbstractSlider::SliderSingleStepAdd);
            }
        }
    }
    --m_wheelNesting;
}

void TWaveControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(rect(), style()->standardPalette().color(palette().currentColorGroup(), QPalette::Dark));
}

// ---------------------------------------------------------------- navigation

bool TWaveControl::isNavigationSyncChecked() const
{
    return !m_overview && m_navigationSyncButton->isChecked();
}

bool TWaveControl::navigateBackwards()
{
    if (!canNavigateBackwards())
        return false;
    collapseRecentNavigation();
    const bool done = undoStep();
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
    emit signalNavigationEvent();
    return done;
}

bool TWaveControl::navigateForwards()
{
    if (!canNavigateForwards())
        return false;
    const bool done = redoStep();
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
    emit signalNavigationEvent();
    return done;
}

void TWaveControl::collapseRecentNavigation()
{
    // The queue folds a run of normal-class entries only when another kind
    // follows; stepping back must already see the run as one entry.
    TOperation* last = lastDoneOperation();
    if (!last || !last->isMergeable() || last->canMergeWithPredecessors())
        return;
    TOperation* older = TFlexList<TOperation>::prev(last);
    while (older && !older->neverMerge && older->isSameKind(*last)) {
        if (last->hasFlag(TOperationInfo::kMergeWindow)
            && TimeOfDayDistanceMs(older->firstDoneTime, last->firstDoneTime) > TOperationInfo::kMergeWindowMs)
            return;
        TOperation* const before = TFlexList<TOperation>::prev(older);
        if (!last->mergeWith(*older))
            return;
        removeOperation(older, false);
        older = before;
    }
}

void TWaveControl::_NewCursorPosition()
{
    if (m_overview || !m_document)
        return;
    if (!m_applyingSnapshot && !m_navigationStep.pending) {
        // The entry goes back to the view before this move: the state of
        // the last step (or the baseline in an empty history).
        TWaveViewSnapshotPtr before = m_baselineSnapshot;
        if (lastDoneOperation() && m_latestSnapshot) {
            auto copy = std::make_shared<TWaveViewSnapshot>(*m_latestSnapshot);
            copy->kind = TWaveViewSnapshot::kNavigationStep;
            before = std::move(copy);
        }
        auto* operation = new TOp_ApplyWaveControlSnapshotIM(this, std::move(before));
        operation->setPresetMask(TWaveViewSnapshot::kCursorPart);
        if (executeOperation(operation))
            emit signalNavigationEvent();
    }
    m_latestSnapshot = WaveSnapshot::captureSnapshot(*this, true, TWaveViewSnapshot::kViewState);
}

// ---------------------------------------------------------------- commands

void TWaveControl::_ZoomOutSelectionOrAll(const TActionRegistry* registry)
{
    // View All without a selection, Zoom Selection with one.
    const TAudioEditState* state = m_document ? &m_document->waveEditState() : nullptr;
    if (state && state->selectionLast >= state->selectionFirst)
        _ActZoomSelection(registry);
    else
        _ActZoomForOverview(registry);
}

void TWaveControl::_TimeZoomMenu(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    // At the widget that asked (the zoom indicator), else at the control.
    auto* at = qobject_cast<QWidget*>(sender());
    showZoomMenu(at ? at : this);
}

void TWaveControl::_ActZoomCustom(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, m_document != nullptr) || !m_document)
        return;
    runZoomDialog();
}

void TWaveControl::_ActWaveToolSpectrumSelection(const TActionRegistry*) {}
void TWaveControl::_ActWaveToolSpectrumSelectionSwitch(const TActionRegistry*) {}
void TWaveControl::_ActWaveToolSpectrumLasso(const TActionRegistry*) {}
void TWaveControl::_ActWaveToolSpectrumBrush(const TActionRegistry*) {}
void TWaveControl::_ActWaveToolSpectrumMagicWand(const TActionRegistry*) {}

void TWaveControl::displayCommand(const TActionRegistry* registry, bool onOtherControl, int32_t displayType)
{
    // The receiving control is the focused one; the overview commands but
    // "ActOverViewRainbow" act on the other control of the window.
    TWaveControl* control = onOtherControl ? otherControl() : this;
    const bool checked = control && control->m_scene->displayType() == displayType;
    if (!TActionRegistry::reportActionState(registry, control != nullptr, checked ? 1 : 0) || !control)
        return;
    const int tab = WaveTabIndex(displayType);
    if (control->m_sceneSwitches->currentIndex() != tab)
        control->m_sceneSwitches->setCurrentIndex(tab);
    else
        control->_NewWaveRepresentation(tab);
}

void TWaveControl::_ActOverViewSpectrum(const TActionRegistry* registry)
{
    displayCommand(registry, true, kSpectrogramDisplay);
}

void TWaveControl::_ActMainViewSpectrum(const TActionRegistry* registry)
{
    displayCommand(registry, false, kSpectrogramDisplay);
}

void TWaveControl::_ActOverViewWaveform(const TActionRegistry* registry)
{
    displayCommand(registry, true, kWaveformDisplay);
}

void TWaveControl::_ActMainViewWaveform(const TActionRegistry* registry)
{
    displayCommand(registry, false, kWaveformDisplay);
}

void TWaveControl::_ActMainViewRainbow(const TActionRegistry* registry)
{
    displayCommand(registry, false, kRainbowDisplay);
}

void TWaveControl::_ActOverViewRainbow(const TActionRegistry* registry)
{
    displayCommand(registry, false, kRainbowDisplay);
}

void TWaveControl::_ActMainViewSync(const TActionRegistry* registry)
{
    const bool linked = m_linked != nullptr;
    if (TActionRegistry::reportActionState(registry, m_window != nullptr, linked ? 1 : 0) && m_window)
        _SyncViews(!linked);
}
