#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_memento.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/file_info_cache.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_style_choice.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/time_text.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/docking/collapsible_splitter.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"
#include "lib.qtx/source/widgets/status_bar_label.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// setTool ignores calls made while another runs (main thread).
int32_t g_waveViewSetToolNesting = 0;

const char* const kWaveViewToolCommands[] = {
    "ActWaveToolTimeRangeSelection",
    "ActWaveToolPlay",
    "ActWaveToolZoom",
    "ActWaveToolPen",
};

void WaveViewUpdateCommands(const QList<QByteArray>& keys)
{
    if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateActions(keys);
}

bool WaveViewQuitting()
{
    if (const auto& hook = WaveViewHooks().quitting; hook && hook())
        return true;
    TApplication* application = TheApplication();
    return application && application->isQuitting();
}

bool WaveViewReducedInterface()
{
    const auto& hook = WaveViewHooks().reducedInterface;
    return hook && hook();
}

// The What's This text and the shortcut of a command, from its descriptor.
QString WaveViewCommandWhatsThis(const char* key)
{
    const TCommandDescriptor* descriptor = GetActionDescriptor(QByteArray(key));
    if (!descriptor || !descriptor->whatsThis)
        return {};
    const char* context = descriptor->translationContext ? descriptor->translationContext : "Command";
    return QCoreApplication::translate(context, descriptor->whatsThis);
}

QString WaveViewCommandShortcut(const char* key)
{
    const TCommandDescriptor* descriptor = GetActionDescriptor(QByteArray(key));
    if (!descriptor || descriptor->defaultKeys[0] == 0)
        return {};
    return QKeySequence(int(descriptor->defaultKeys[0])).toString(QKeySequence::NativeText);
}

// Calls a command slot of the main window with the registry of the click.
void WaveViewInvokeMainWindow(const char* slot, const TActionRegistry* registry)
{
    if (TMainWorkspace* workspace = TMainWorkspace::instance())
        QMetaObject::invokeMethod(workspace, slot, Q_ARG(const TActionRegistry*, registry));
}

TStatusBarLabel* WaveViewIndicator(QWidget* parent, const char* name, const char* icon, const QString& toolTip,
                                   const QString& whatsThis)
{
    auto* label = new TStatusBarLabel(parent, TStatusBarLabel::LeftClickable | TStatusBarLabel::RightClickable,
                                      MainWindowRegistry());
    label->setObjectName(QString::fromLatin1(name));
    label->setIcon(GetNamedIcon(icon));
    label->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    label->setToolTip(toolTip);
    label->setWhatsThis(whatsThis);
    return label;
}

// The document's own path (the playback face has one too), in the
// system's form.
QString WaveViewFilePath(const TWave& wave)
{
    return TPath(static_cast<const TDocument&>(wave).filePath()).toSystemPath();
}

// The file tab area that holds the window's tab; null when it sits elsewhere.
TFileItemTabbedArea* WaveViewTabbedArea(QWidget* view)
{
    for (QWidget* widget = view->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<TFileItemTabbedArea*>(widget))
            return area;
    }
    return nullptr;
}

bool WaveViewBackstageShown()
{
    const TMainWorkspace* workspace = TMainWorkspace::instance();
    const QWidget* backstage = workspace ? workspace->wk_backstageView() : nullptr;
    return backstage && backstage->isVisible();
}

} // namespace

TWaveViewHooks& WaveViewHooks()
{
    static TWaveViewHooks hooks;
    return hooks;
}

// ------------------------------------------------------------------ memento

void TWaveViewMemento::write(TArchiveSerializer& writer) const
{
    writer.writeInt(mainSize, "mvh");
    writer.writeInt(overviewSize, "ovh");
    writer.writeBool(viewsSynchronised, "sla");
    {
        // The control's index is the context its state is written in.
        const TArchiveScopeGuard index = PushArchiveScope(writer, TAny(int32_t(0)));
        const TArchiveWriteSection control(writer, "mvm");
        const TArchiveWriteSection state(writer, "wsm");
        mainState.write(writer);
    }
    {
        const TArchiveScopeGuard index = PushArchiveScope(writer, TAny(int32_t(1)));
        const TArchiveWriteSection control(writer, "avm");
        const TArchiveWriteSection state(writer, "wsm");
        overviewState.write(writer);
    }
}

bool TWaveViewMemento::read(TArchiveDeserializer& reader)
{
    mainSize = reader.readInt(mainSize, "mvh");
    overviewSize = reader.readInt(overviewSize, "ovh");
    viewsSynchronised = reader.readBool(viewsSynchronised, "sla");
    {
        const TArchiveScopeGuard index = PushArchiveScope(reader, TAny(int32_t(0)));
        const TArchiveReadSection control(reader, "mvm");
        if (control.exists()) {
            const TArchiveReadSection state(reader, "wsm");
            if (state.exists())
                mainState.read(reader, true);
        }
    }
    {
        const TArchiveScopeGuard index = PushArchiveScope(reader, TAny(int32_t(1)));
        const TArchiveReadSection control(reader, "avm");
        if (control.exists()) {
            const TArchiveReadSection state(reader, "wsm");
            if (state.exists())
                overviewState.read(reader, false);
        }
    }
    return true;
}

// --------------------------------------------------------------------- form

void TWaveViewControls::setupUi(QWidget* view)
{
    view->setObjectName(QStringLiteral("WaveView"));
    view->resize(823, 620);
    m_gridLayout = new QGridLayout(view);
    m_gridLayout->setObjectName(QStringLiteral("m_gridLayout"));
    m_gridLayout->setSpacing(0);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);

    auto* splitter = new TSplitter(view);
    splitter->setHandleKind(TSplitter::kCollapsibleHandles);
    splitter->setObjectName(QStringLiteral("m_waveControls"));
    splitter->setOrientation(Qt::Vertical);
    m_waveControls = splitter;

    m_overviewWaveControl = new TWaveControl(splitter, true);
    m_overviewWaveControl->setObjectName(QStringLiteral("m_overviewWaveControl"));
    QSizePolicy overviewPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    overviewPolicy.setVerticalStretch(50);
    m_overviewWaveControl->setSizePolicy(overviewPolicy);
    splitter->addWidget(m_overviewWaveControl);

    m_mainWaveControl = new TWaveControl(splitter, false);
    m_mainWaveControl->setObjectName(QStringLiteral("m_mainWaveControl"));
    QSizePolicy mainPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mainPolicy.setVerticalStretch(100);
    m_mainWaveControl->setSizePolicy(mainPolicy);
    splitter->addWidget(m_mainWaveControl);

    m_statusBar = new QStatusBar(view);
    m_statusBar->setObjectName(QStringLiteral("m_statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setProperty("_cm_StopLayoutPropagation", true);
    m_statusBar->setFixedHeight(23);
    m_statusBarLayout = new QHBoxLayout();
    m_statusBarLayout->setObjectName(QStringLiteral("m_statusBarLayout"));
    m_statusBarLayout->setContentsMargins(0, 0, 0, 0);
    m_statusBarLayout->addWidget(m_statusBar);

    m_gridLayout->addWidget(splitter, 0, 0);
    m_gridLayout->addLayout(m_statusBarLayout, 1, 0);
}

// --------------------------------------------------------- pure decisions

bool ShouldCollapseWaveOverview(const TWaveOverviewCollapseInputs& inputs)
{
    if (!inputs.openWithOverview)
        return true;
    if (inputs.reducedInterface)
        return true;
    if (inputs.channelCount > inputs.channelThreshold)
        return true;
    return !inputs.overviewInExtraTabGroup && inputs.tabGroupCount >= 2;
}

int32_t WaveEffectiveTool(int32_t tool, int32_t toolOverride, bool mainControl, Qt::KeyboardModifiers modifiers)
{
    if (toolOverride != -1)
        return toolOverride;
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::AltModifier)
        return kWaveToolPlay;
    if (!mainControl)
        return held == Qt::ControlModifier ? int32_t(kWaveToolRangeSelection) : int32_t(kWaveToolZoom);
    return held == Qt::ControlModifier ? int32_t(kWaveToolZoom) : tool;
}

QString WaveLengthText(int64_t frames, const TTimeFormat& format, const TSamplePattern& pattern)
{
    if (format.kind == kWaveFileSizeTimeFormatKind)
        return QCoreApplication::translate("TWaveView", "%1 bytes").arg(pattern.bytesForFrames(frames));
    return TimeToString(frames, format.flags, format.metrics);
}

TWaveSelectionIndicator WaveSelectionIndicator(int64_t first, int64_t last, int64_t length, const TTimeFormat& format,
                                               const TSamplePattern& pattern)
{
    TWaveSelectionIndicator indicator;
    if (last < first) {
        indicator.icon = QByteArrayLiteral("horizontal_ruler 12");
        indicator.text = WaveLengthText(length, format, pattern);
    } else {
        indicator.icon = QByteArrayLiteral("wave_selection 12");
        indicator.text = WaveLengthText(last - first + 1, format, pattern);
    }
    return indicator;
}

QString WaveAudioPropertiesText(const TSamplePattern& pattern, int64_t bitRate)
{
    QString text = pattern.description(false) + QLatin1Char(' ') + pattern.sampleRateText(true);
    if (bitRate > 0)
        text += QString::asprintf(" [%lld kbps]", static_cast<long long>(std::llround(double(bitRate) * 0.001)));
    return text;
}

// ------------------------------------------------------------------- window

TWaveView::TWaveView(QWidget* parent, TWave* document, const TWaveViewMemento* memento)
    : TAudioObjectView(parent, document)
    , m_wave(document)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    connect(m_waveControls, &QSplitter::splitterMoved, this, &TWaveView::_UserResizedSplitter);
    connect(document, &TAudioObject::signalStoredMasterSectionPreset, this,
            [](EMasterSectionPresetContext context) {
                if (int32_t(context) != 2)
                    WaveViewUpdateCommands({QByteArrayLiteral("ActWaveRestoreMsPreset")});
            });

    m_waveControls->setCollapsible(1, false);
    collapseOverviewIfNeeded(parent);
    m_waveControls->setStretchFactor(0, 25);
    m_waveControls->setStretchFactor(1, 100);

    if (memento && memento->mainSize >= 1 && memento->overviewSize >= 0)
        m_waveControls->setSizes({memento->overviewSize, memento->mainSize});
    m_mainWaveControl->attach(this, document, memento ? &memento->mainState : nullptr);
    m_overviewWaveControl->attach(this, document, memento ? &memento->overviewState : nullptr);

    for (TWaveScene* scene : {mainScene(), overviewScene()}) {
        connect(scene, &TWaveScene::signalNewWaveRepresentation, this, [this] {
            emit signalWaveRepresentationChange(EWaveRepresentation(mainScene()->displayType()),
                                                EWaveRepresentation(overviewScene()->displayType()));
        });
    }
    connect(mainScene(), &TWaveScene::signalSceneZoomingX, this, &TWaveView::_UpdatedMainControlXZoom);
    connect(m_mainWaveControl, &TWaveControl::signalVerticalZoomChange, this,
            [] { WaveViewUpdateCommands({QByteArrayLiteral("ActZoomResetVertical")}); });

    if (memento && memento->viewsSynchronised)
        setViewsSynchronised(true, nullptr);

    _SelectStyle();
    connect(&WaveStyleNotifier(), &TWaveStyleNotifier::signalUpdatedWaveStyleCondition, this,
            &TWaveView::_SelectStyle);
    connect(document, &TAudioObject::signalPossibleStyleSwitch, this, &TWaveView::_SelectStyle);
    connect(&WaveStyleNotifier(), &TWaveStyleNotifier::signalUpdatedWaveStyle, this, &TWaveView::_UpdatedWaveStyle);

    // The window is the context: the centre outlives it.
    connect(GetWaveNotificationCenter(), &TWaveNotificationCenter::signalCursorModeChange, this,
            [document] { emit document->signalNewEditCursorChannel(); });
    connect(document, &TAudioObject::signalMarkerUpdate, this, [] {
        WaveViewUpdateCommands({QByteArrayLiteral("ActErrPrevCorrection"), QByteArrayLiteral("ActErrNextCorrection")});
    });

    // A prepared export no longer matches after any of these; the window
    // is the context, so a closed window leaves no connection behind.
    const auto resetExport = [document] { document->resetExportedRange(); };
    connect(document, &TAudioObject::signalUpdatedSelectedRange, this, resetExport);
    connect(document, &TWave::signalNewEditCursorChannel, this, resetExport);
    connect(document, &TDocument::signalDataChanged, this, resetExport);
    if (const auto& clipboard = WaveViewHooks().audioClipboard) {
        if (QObject* source = clipboard())
            connect(source, SIGNAL(signalAboutToSetExportableAudioRangeClipboard()), this,
                    SLOT(_ResetExportedRange()));
    }

    buildStatusBar();
    connect(document, &TWave::signalOperationDone, this, &TWaveView::_OperationDone, Qt::QueuedConnection);

    setTool(kWaveToolRangeSelection, false, false);
    installDocumentNotifier();
}

TWaveView::~TWaveView()
{
    if (m_wave && !WaveViewQuitting()) {
        const TWaveViewHooks& hooks = WaveViewHooks();
        if (hooks.isSequencerEdit && hooks.cancelSequencerFileEdit && hooks.isSequencerEdit(*m_wave))
            hooks.cancelSequencerFileEdit(QDir::toNativeSeparators(WaveViewFilePath(*m_wave)));
    }
    m_notifierSubscription.disconnect();
    m_changeSubscription.disconnect();
    m_lastModel = TRetainPtr<TWaveModel>();
}

void TWaveView::installDocumentNotifier()
{
    m_notifierSubscription = m_wave->addClientNotifier([this](int32_t code, int64_t value, int64_t flag) {
        documentNotification(code, value, flag != 0);
    });
    m_changeSubscription =
        m_wave->addVersionObserver([this](const TWaveModel& current, const TWaveEditState& selection,
                                          const TWaveModel&) { onModelChange(current, selection); });
}

void TWaveView::collapseOverviewIfNeeded(QWidget* parent)
{
    const Wave::TPreferences& preferences = Wave::Preferences();
    TWaveOverviewCollapseInputs inputs;
    inputs.openWithOverview = preferences.openWaveWithOverView;
    inputs.reducedInterface = WaveViewReducedInterface();
    inputs.channelCount = m_wave->audioFormat().channelLayout.channelCount;
    inputs.channelThreshold = preferences.waveChannelThresholdToOpenOverview;
    inputs.overviewInExtraTabGroup = preferences.openWaveWithOverViewInExtraTabGroup;
    if (auto* area = qobject_cast<TFileItemTabbedArea*>(parent)) {
        if (TDockSpace* space = DockSpaceOf(area))
            inputs.tabGroupCount = int32_t(space->tabGroups().size());
    }
    if (ShouldCollapseWaveOverview(inputs))
        CollapseSplitterWidget(m_waveControls, 0, kCollapseDown);
}

TWaveScene* TWaveView::mainScene() const
{
    return m_mainWaveControl->scene();
}

TWaveScene* TWaveView::overviewScene() const
{
    return m_overviewWaveControl->scene();
}

// -------------------------------------------------------------------- tools

int32_t TWaveView::currentTool() const
{
    return m_toolOverride != -1 ? m_toolOverride : m_tool;
}

int32_t TWaveView::effectiveTool(bool mainControl) const
{
    return effectiveTool(mainControl, QGuiApplication::queryKeyboardModifiers());
}

int32_t TWaveView::effectiveTool(bool mainControl, Qt::KeyboardModifiers modifiers) const
{
    return WaveEffectiveTool(m_tool, m_toolOverride, mainControl, modifiers);
}

void TWaveView::setTool(int32_t tool, bool notify, bool spectral)
{
    // Spectral editing is not available: notify and spectral change nothing.
    Q_UNUSED(notify);
    Q_UNUSED(spectral);
    if (g_waveViewSetToolNesting > 0)
        return;
    ++g_waveViewSetToolNesting;
    const bool changed = tool != m_tool;
    m_tool = tool;
    if (changed && (tool == kWaveToolRangeSelection || (tool >= kWaveToolFirstSpectral && tool <= kWaveToolLastSpectral))) {
        emit m_wave->signalPossibleStyleSwitch();
        documentNotification(0, 0, false);
    }
    refreshToolCommands();
    emit signalSpectrumEditing(false);
    --g_waveViewSetToolNesting;
}

void TWaveView::setToolOverride(int32_t tool)
{
    m_toolOverride = tool;
    refreshToolCommands();
}

void TWaveView::refreshToolCommands()
{
    if (WaveViewQuitting())
        return;
    QList<QByteArray> keys;
    for (const char* key : kWaveViewToolCommands)
        keys.append(QByteArray(key));
    WaveViewUpdateCommands(keys);
}

void TWaveView::setViewsSynchronised(bool on, TWaveControl* requester)
{
    if (on == m_viewsSynchronised)
        return;
    m_viewsSynchronised = on;
    m_mainWaveControl->linkTo(on ? m_overviewWaveControl : nullptr);
    m_overviewWaveControl->linkTo(on ? m_mainWaveControl : nullptr);
    if (on && requester)
        requester->followLinked();
}

TWaveViewMemento* TWaveView::captureMemento() const
{
    auto* memento = new TWaveViewMemento;
    const QList<int> sizes = m_userSplitterSizes.isEmpty() ? m_waveControls->sizes() : m_userSplitterSizes;
    if (sizes.size() >= 2) {
        memento->overviewSize = sizes[0];
        memento->mainSize = sizes[1];
    }
    memento->viewsSynchronised = m_viewsSynchronised;
    memento->mainState = mainScene()->captureState();
    memento->overviewState = overviewScene()->captureState();
    return memento;
}

// ------------------------------------------------------- window operations

int32_t TWaveView::refreshHorizontalZoom(double ratio)
{
    int32_t answer = 1;
    for (TWaveControl* control : {m_mainWaveControl, m_overviewWaveControl}) {
        if (ratio == 1.0 || control->scene()->samplesPerPixel() <= 1.0) {
            answer = 1;
        } else {
            control->nudgeHorizontalZoom();
            answer = 0;
        }
    }
    return answer;
}

int32_t TWaveView::documentNotification(int32_t code, int64_t value, bool flag)
{
    TWaveScene* scenes[] = {mainScene(), overviewScene()};
    switch (code) {
    case 0:
        for (TWaveScene* scene : scenes)
            scene->forceUpdate(flag ? EChangeScope::ViewAndAudioData : EChangeScope::View);
        break;
    case 1000:
    case 1005:
        for (TWaveScene* scene : scenes)
            scene->update();
        break;
    case 1001:
    case 1002:
        restartCursorBlink(this, code == 1002);
        break;
    case 1003:
        for (TWaveScene* scene : scenes)
            scene->setPlaybackPosition(value, false);
        break;
    case 1004:
        for (TWaveScene* scene : scenes)
            scene->setPlaybackPosition(-1, false);
        break;
    case 1006:
        for (TWaveScene* scene : scenes)
            scene->repaintMarkerStrip();
        break;
    default:
        break;
    }
    return 1;
}

void TWaveView::setTransportMarks(const TPlaybackRanges& ranges, int32_t flags)
{
    mainScene()->setTransportMarks(ranges, flags);
}

TMainWorkspace* TWaveView::mainWorkspace() const
{
    return TMainWorkspace::instance();
}

void TWaveView::setInteractive(int32_t on, int32_t flags)
{
    Q_UNUSED(flags);
    if (on != 1)
        m_statusBar->clearMessage();
    const bool visible = on == 1;
    if (TFileItemTabbedArea* area = WaveViewTabbedArea(this)) {
        if (TTabBar* bar = area->tabBar())
            bar->setTabBusy(area->indexOfDocView(this), !visible);
    }
    for (QWidget* indicator : std::initializer_list<QWidget*>{m_mousePosition, m_editCursor, m_selection,
                                                             m_samplerKey, m_zoom, m_audioProperties})
        indicator->setVisible(visible);
    mainScene()->setEnabled(visible);
    overviewScene()->setEnabled(visible);
}

// --------------------------------------------------- the base view's part

void TWaveView::dv_storeMemento()
{
    if (!m_wave)
        return;
    // The window still closes when the file cannot be written.
    const auto result = WriteWaveMementoFile(*m_wave, std::unique_ptr<AViewMemento>(captureMemento()));
    if (result == EWaveMementoFileResult::Failed)
        ShowWarningMessage(QCoreApplication::translate("QFile", "Unknown error while saving ancillary file."));
}

void TWaveView::dv_updateUndo(const TActionRegistry* registry)
{
    if (m_mainWaveControl)
        m_mainWaveControl->_ActUndo(registry);
    else
        TAudioObjectView::dv_updateUndo(registry);
}

void TWaveView::dv_updateRedo(const TActionRegistry* registry)
{
    if (m_mainWaveControl)
        m_mainWaveControl->_ActRedo(registry);
    else
        TAudioObjectView::dv_updateRedo(registry);
}

void TWaveView::dv_setEnabled(bool enabled)
{
    setInteractive(enabled ? 1 : 0, 0);
}

QStatusBar* TWaveView::dv_statusBar()
{
    return m_statusBar;
}

QPixmap TWaveView::dv_grab()
{
    return mainScene()->grab();
}

void TWaveView::cursorBlinkTick(bool active)
{
    TAudioObjectView::cursorBlinkTick(active);
}

bool TWaveView::ensurePositionVisible(int64_t position, int mode)
{
    TWaveScene* scene = mainScene();
    const double zoom = scene->samplesPerPixel() > 0.0 ? scene->samplesPerPixel() : 1.0;
    const int64_t margin = int64_t(std::ceil(20.0 * zoom));
    const int64_t first = scene->firstVisibleFrame();
    const int64_t last = scene->lastVisibleFrame();
    if (position >= first + margin && position <= last - margin)
        return false;
    const int64_t span = last - first;
    if (mode == 1)
        scene->setVisibleRange(position - margin, position - margin + span, false);
    else if (mode == 2)
        scene->setVisibleRange(position + margin - span, position + margin, false);
    else
        m_mainWaveControl->scrollToShow(position, 0);
    return true;
}

void TWaveView::applyNavigationState(const TNavigationState& state)
{
    // A window never follows its own position.
    if (state.source == mainScene() || state.source == overviewScene())
        return;
    TWaveViewSnapshot snapshot;
    snapshot.displayType = state.kind == -10 ? int32_t(kWaveformDisplay) : state.kind;
    snapshot.cursor = state.cursor;
    snapshot.selectionFirst = state.selectionFirst;
    snapshot.selectionLast = state.selectionLast;
    snapshot.visibleFirst = state.visibleFirst;
    snapshot.visibleLast = state.visibleSecond;
    snapshot.verticalZoom = state.verticalZoom;
    snapshot.sampleRate = state.sampleRate;
    for (TWaveControl* control : {m_mainWaveControl, m_overviewWaveControl}) {
        if (!control->isNavigationSyncChecked())
            continue;
        // The shared state carries no vertical position or channel mask.
        snapshot.verticalPosition = control->verticalPosition();
        WaveSnapshot::applySnapshot(*control, snapshot, TWaveViewSnapshot::kAllParts);
    }
}

void TWaveView::updateCursor(bool visible)
{
    Q_UNUSED(visible);
    // Nothing of the window shows while the backstage covers the main window.
    if (WaveViewBackstageShown())
        return;
    const int64_t cursor = m_wave->cursorPosition();
    for (TWaveScene* scene : {mainScene(), overviewScene()}) {
        if (cursor >= scene->firstVisibleFrame() && cursor <= scene->lastVisibleFrame())
            scene->update();
    }
}

void TWaveView::publishNavigationState()
{
    if (isNavigationSyncOn())
        PublishNavigationState(captureNavigationState());
}

bool TWaveView::isNavigationSyncOn() const
{
    return m_mainWaveControl->isNavigationSyncChecked();
}

void TWaveView::setNavigationSyncOff()
{
    m_mainWaveControl->navigationSyncButton()->setChecked(false);
}

TNavigationStatePtr TWaveView::captureNavigationState() const
{
    auto* state = new TNavigationState;
    state->source = mainScene();
    state->kind = mainScene()->displayType();
    const TAudioEditState* edit = m_wave->editState();
    state->cursor = edit->cursor;
    state->selectionFirst = edit->selectionFirst;
    state->selectionLast = edit->selectionLast;
    state->visibleFirst = mainScene()->firstVisibleFrame();
    state->visibleSecond = mainScene()->lastVisibleFrame();
    state->horizontalZoom = mainScene()->samplesPerPixel();
    state->verticalZoom = m_mainWaveControl->verticalZoomFactor();
    state->sampleRate = m_wave->audioFormat().sampleRate;
    return TNavigationStatePtr(state);
}

QToolButton* TWaveView::masterSectionButton() const
{
    return m_bypass;
}

void TWaveView::onNewTimeFormat(int format, const TTimeFormatContext& metrics)
{
    TAudioObjectView::onNewTimeFormat(format, metrics);
    _UpdatedCursorPosition();
    _UpdatedSelectionRange();
}

void TWaveView::showPlaybackLocation(const TPlaybackLocation& location, int32_t flags)
{
    Q_UNUSED(flags);
    for (TWaveScene* scene : {mainScene(), overviewScene()})
        scene->setPlaybackPosition(location.position, false);
}

void TWaveView::moveCursorBy(int32_t direction, int64_t amount, int32_t unit)
{
    // The scene's big step: a tenth of its width, 5 to 30 pixels.
    const int64_t bigStep = std::clamp(mainScene()->width() / 10, 5, 30);
    int64_t pixels = amount;
    if (unit == 1)
        pixels = amount * bigStep;
    else if (unit == 2)
        pixels = amount * 10 * bigStep;
    if (direction == 2)
        pixels = -pixels;
    m_mainWaveControl->moveCursorByPixels(pixels);
    restartCursorBlink(this, true);
}

QString TWaveView::timeText(int64_t position, bool formatted) const
{
    Q_UNUSED(formatted);
    return mainScene()->frameText(position);
}

void TWaveView::closeEvent(QCloseEvent* event)
{
    if (RequestCloseView(this, false) == 0)
        event->accept();
    else
        event->ignore();
}

void TWaveView::showEvent(QShowEvent* event)
{
    TAudioObjectView::showEvent(event);
    updateCursor(true);
}

// ----------------------------------------------------------------- statics

TWaveView* TWaveView::viewOf(TDocument* document)
{
    if (!document)
        return nullptr;
    for (TAudioObjectView* view : AllAudioObjectViews()) {
        if (auto* wave = qobject_cast<TWaveView*>(view); wave && wave->document() == document)
            return wave;
    }
    return nullptr;
}

TRetainPtr<TWave> TWaveView::createDocumentForAudioFile(std::shared_ptr<TAudioFile> file, int32_t joinProject,
                                                       TRetainPtr<TMarkerSequence> markers)
{
    TWaveMetaDocument* type = WaveMetaDocument();
    if (!file || file->channelCount() == 0 || !type)
        return {};
    try {
        TRetainPtr<TWave> wave = TWave::createFromAudioFile(type, std::move(file), std::move(markers));
        if (wave && joinProject != 0) {
            if (TProject* project = GetProject())
                project->insertDoc(TRetainPtr<TDocument>(wave.get()),
                                   joinProject == 1 ? EVisibility::TemporaryMoved : EVisibility::Temporary,
                                   TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
        }
        return wave;
    } catch (...) {
        return {};
    }
}

TRetainPtr<TWave> TWaveView::copyRangeToNewDocument(const TAudioRange& range, int32_t mode, bool subtract)
{
    if (m_wave->length() <= 0)
        return {};
    TRetainPtr<TWave> copy;
    if (mode == kWaveCopyMixdown && m_wave->audioFormat().channelLayout.channelCount == 2) {
        // The installed process delivers its document itself; placing it
        // here too would open it twice.
        if (const auto& process = WaveProcessHooks().channelProcess)
            return process(*m_wave, range, subtract);
        copy = MixStereoRangeToMono(m_wave->type(), *m_wave, range, subtract);
    } else {
        // Only the mixdown takes the whole file for an empty range.
        if (range.isEmpty())
            return {};
        copy = TWave::createCopyOfRange(m_wave->type(), QString(), *m_wave, range, mode == kWaveCopyToStereo);
    }
    if (!copy)
        return {};
    if (TProject* project = GetProject())
        project->insertDoc(TRetainPtr<TDocument>(copy.get()), EVisibility::TemporaryMoved,
                           TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
    return copy;
}

bool TWaveView::editControlTimeFormat(QWidget* parent, TWaveControl* control)
{
    const auto& dialog = WaveViewHooks().editTimeFormat;
    if (!control || !dialog)
        return false;
    TWaveScene* scene = control->scene();
    TTimeFormat format = scene->timeFormat();
    const bool main = control == m_mainWaveControl;
    if (!dialog(parent, format, main))
        return false;
    scene->setTimeFormat(format);
    scene->update();
    if (main)
        onNewTimeFormat(scene->timeFormat().kind, scene->timeFormat().metrics);
    return true;
}

TMenu* TWaveView::buildAudioFileMenu(QWidget* parent, int32_t id, int32_t flags)
{
    auto* menu = new TMenu(TMenu::PopupMenu, parent);
    menu->setObjectName(QStringLiteral("Wave"));
    if (const TWaveMetaDocument* type = WaveMetaDocument())
        menu->setTitle(type->displayName());
    menu->setProperty("_kz_MenuGroupId", id);
    // The group's entries come from its seed once one is registered.
    const QByteArray key = QByteArrayLiteral("Wave");
    const QList<TMenuSeedEntry>& seeds = MenuSeedList();
    const bool seeded = std::any_of(seeds.begin(), seeds.end(), [&key](const TMenuSeedEntry& entry) {
        return entry.key == key && !(entry.flags & MenuSeedFlag::kMenuBar);
    });
    if (seeded)
        BuildMenuInto(key, menu, MainWindowRegistry());
    if (flags & 0x2) {
        menu->setIcon(GetNamedIcon("wave_ribbon 16"));
        menu->setProperty("_kz_icon", QByteArrayLiteral("wave_ribbon 16"));
    }
    return menu;
}

int32_t TWaveView::activeStereoDisplayMode()
{
    const TWaveView* view = GetWaveNotificationCenter()->activeView();
    return view ? view->mainControl()->stereoDisplayMode() : 0;
}

int32_t TWaveView::stereoDisplayModeOf(TDocument* document)
{
    const TWaveView* view = viewOf(document);
    return view ? view->mainControl()->stereoDisplayMode() : 0;
}

int32_t TWaveView::timeFormatKindOf(TDocument* document)
{
    const TWaveView* view = viewOf(document);
    return view ? view->mainScene()->timeFormat().kind : 0;
}

// ------------------------------------------------------------- change rule

const QList<QByteArray>& TWaveView::cursorDependentCommands()
{
    static const QList<QByteArray> keys = {
        "ActMoveCursorToStart", "ActMoveCursorToEnd", "ActMoveCursorLeftOnePoint", "ActMoveCursorLeftBigStep",
        "ActMoveCursorLeftBigStepSel", "ActMoveCursorLeftOnePointSel", "ActSelectRangeFromCursorTillStart",
        "ActSelectRangeFromCursorTillEnd", "ActSelectRangeFromCursorTillPrevEdge",
        "ActSelectRangeFromCursorTillNextEdge", "ActSelectWaveLoopRegion", "ActSelectWaveMuteRegion",
        "ActSelectWaveGenericRegion",
    };
    return keys;
}

const QList<QByteArray>& TWaveView::selectionDependentCommands()
{
    static const QList<QByteArray> keys = {
        "ActSelectMarkersInRange", "ActCopyRenderingToSystemClipboard", "ActCopyRenderingNoFxToSystemClipboard",
        "ActCutWave", "ActSelectAllWave", "ActToggleWaveSelection", "ActExtendSelectedRangeTillStart",
        "ActExtendSelectedRangeTillEnd", "ActExtendSelectedRangeTillPrevEdge", "ActExtendSelectedRangeTillNextEdge",
        "ActExtendSelectedRangeTillCursor", "ActDoubleSelectedRange", "ActHalveSelectedRange",
        "ActShiftSelectedRangeLeft", "ActShiftSelectedRangeRight", "ActSelectAllWaveChannels",
        "ActSelectLeftChannelOnly", "ActSelectRightChannelOnly", "ActCreateLoopFromSelection",
        "ActCreateGenericRegionFromSelection", "ActWaveCopyAsIs", "ActWaveCopyToStereo", "ActWaveCopyToMono",
        "ActWaveCopyToMonoAlt", "ActTrimWave", "ActWaveNudgeLeft", "ActWaveNudgeRight", "ActRemoveWaveRange",
        "ActDispatchedSimpleCorrection", "ActApplySimpleCorrection", "ActMuteAudioRange", "ActZoomSelection",
        "ActScrollToSelectionStart", "ActScrollToSelectionEnd", "ActMoveCursorToStartSel", "ActMoveCursorToEndSel",
        "ActInvertPhase", "ActReverseWave", "ActEliminateDcOffset", "ActFadeIn", "ActFadeOut", "ActXFade",
        "ActXFadeLinear", "ActXFadeSinus", "ActXFadeSquareRoot", "ActCopySelectionLength", "ActSwapChannels",
        "ActSpectrum3D",
    };
    return keys;
}

TWaveChangeRefresh WaveChangeRefresh(bool seenBefore, const TAudioEditState& previous, uint64_t previousFileMask,
                                     const TAudioEditState& current, uint64_t currentFileMask)
{
    const auto effective = [](uint64_t channels, uint64_t fileMask) {
        const uint64_t both = channels & fileMask;
        return both != 0 ? both : fileMask;
    };
    TWaveChangeRefresh refresh;
    refresh.cursorCommands = !seenBefore || previous.cursor != current.cursor;
    refresh.selectionCommands = !seenBefore || previous.selectionFirst != current.selectionFirst ||
                                previous.selectionLast != current.selectionLast ||
                                effective(previous.focusedChannels, previousFileMask) !=
                                    effective(current.focusedChannels, currentFileMask);
    return refresh;
}

void TWaveView::onModelChange(const TWaveModel& current, const TAudioEditState& selection)
{
    const auto& active = WaveViewHooks().activeWaveView;
    if ((active ? active() : GetWaveNotificationCenter()->activeView()) != this)
        return;
    const bool seen = m_lastModel != nullptr;
    const TWaveChangeRefresh refresh = WaveChangeRefresh(seen, m_lastSelection, seen ? m_lastModel->channelMask() : 0,
                                                         selection, current.channelMask());
    if (refresh.cursorCommands)
        WaveViewUpdateCommands(cursorDependentCommands());
    if (refresh.selectionCommands) {
        WaveViewUpdateCommands(selectionDependentCommands());
        documentNotification(1000, 0, false);
    }
    m_lastModel = TRetainPtr<TWaveModel>(const_cast<TWaveModel*>(&current));
    m_lastSelection = selection;
}

// -------------------------------------------------------------- status bar

void TWaveView::buildStatusBar()
{
    const QString rowLeft = tr("<b>Left click</b><br> %1<br>Shortcut: <b>%2</b><br><br><b>Right click</b><br> "
                               "%3<br>Shortcut: <b>%4</b>");

    m_mousePosition = new QLabel(m_statusBar);
    m_mousePosition->setObjectName(QStringLiteral("m_mousePosition"));
    for (TWaveScene* scene : {mainScene(), overviewScene()})
        connect(scene, &TWaveScene::signalMouseFramePosition, this, &TWaveView::_ChangedMouseFramePosition);

    m_editCursor = WaveViewIndicator(m_statusBar, "m_editCursorIndicator", "edit_cursor 12", tr("Synchronize Cursor"),
                                     rowLeft.arg(WaveViewCommandWhatsThis("ActSynchronizeCursor"),
                                                 WaveViewCommandShortcut("ActSynchronizeCursor"),
                                                 WaveViewCommandWhatsThis("ActEditCursorPosition"),
                                                 WaveViewCommandShortcut("ActEditCursorPosition")));
    connect(m_editCursor, &TStatusBarLabel::signalLeftClick, m_mainWaveControl, &TWaveControl::_ActSynchronizeCursor);
    connect(m_editCursor, &TStatusBarLabel::signalRightClick, m_mainWaveControl,
            &TWaveControl::_ActEditCursorPosition);
    connect(m_wave.get(), &TAudioObject::signalNewCursorPosition, this, &TWaveView::_UpdatedCursorPosition);
    connect(m_wave.get(), &TAudioObject::signalUpdatedSampleRate, this, &TWaveView::_UpdatedCursorPosition);

    m_selection = WaveViewIndicator(
        m_statusBar, "m_selectionIndicator", "horizontal_ruler 12", tr("Audio Selection Indicator"),
        tr("Displays the total audio length, or the length of a range, if selected.") +
            tr("<br><br><b>Left click:</b> %1.").arg(tr("Zoom to the range")));
    connect(m_selection, &TStatusBarLabel::signalLeftClick, m_mainWaveControl, &TWaveControl::_ZoomOutSelectionOrAll);
    for (auto signal : {&TAudioObject::signalNewSize, &TAudioObject::signalUpdatedSampleRate,
                        &TAudioObject::signalUpdatedBitFormat})
        connect(m_wave.get(), signal, this, &TWaveView::_UpdatedSelectionRange);
    connect(m_wave.get(), &TAudioObject::signalUpdatedSelectedRange, this, &TWaveView::_UpdatedSelectionRange);
    connect(this, &TAudioObjectView::signalNewTimeFormat, this, &TWaveView::_UpdatedSelectionRange);

    m_zoom = WaveViewIndicator(m_statusBar, "m_zoomIndicator", "zoom 12", tr("Zoom Indicator"),
                               tr("Displays the zoom factor (pixels: samples)") +
                                   tr("<br><br><b>Left click:</b> %1.<br><br><b>Right click:</b> %2")
                                       .arg(tr("Menu with various zooming functions."),
                                            WaveViewCommandWhatsThis("ActZoomCustom")));
    connect(m_zoom, &TStatusBarLabel::signalLeftClick, m_mainWaveControl, &TWaveControl::_TimeZoomMenu);
    connect(m_zoom, &TStatusBarLabel::signalRightClick, m_mainWaveControl, &TWaveControl::_ActZoomCustom);
    connect(mainScene(), &TWaveScene::signalSceneZoomingX, this, &TWaveView::_UpdatedSceneZoomingX);

    m_samplerKey = WaveViewIndicator(m_statusBar, "m_samplerKeyIndicator", "sample_attributes 12",
                                     tr("Sampler Key Indicator"),
                                     tr("Displays the file's musical key.") +
                                         tr("<br><br><b>Left click:</b> %1").arg(tr("Activate the sample attribute window.")));
    connect(m_samplerKey, &TStatusBarLabel::signalAnyClick, this,
            [](const TActionRegistry* registry) { WaveViewInvokeMainWindow("_ActShowSampleAttributes", registry); });
    connect(m_wave.get(), &TWave::signalUpdatedMusicKey, this, &TWaveView::_UpdatedMusicKey);

    m_audioProperties = WaveViewIndicator(
        m_statusBar, "m_audioPropertiesIndicator", "info 12", tr("Audio File Properties"),
        tr("Displays the audio properties (according to the file header).") +
            tr("<br><br><b>Left click:</b> %1").arg(WaveViewCommandWhatsThis("ActEditWaveSamplePattern")));
    connect(m_audioProperties, &TStatusBarLabel::signalAnyClick, this,
            [](const TActionRegistry* registry) { WaveViewInvokeMainWindow("_ActEditWaveSamplePattern", registry); });
    for (auto signal : {&TAudioObject::signalChannelLayoutChange, &TAudioObject::signalUpdatedBitFormat,
                        &TAudioObject::signalUpdatedSampleRate})
        connect(m_wave.get(), signal, this, &TWaveView::_UpdatedAudioProperties);

    _UpdatedCursorPosition();
    _UpdatedSelectionRange();
    _UpdatedSceneZoomingX();
    _UpdatedMusicKey();
    _UpdatedAudioProperties();

    if (!WaveViewReducedInterface()) {
        m_bypass = new QToolButton(m_statusBar);
        m_bypass->setObjectName(QStringLiteral("m_bypassButton"));
        m_bypass->setIconSize(QSize(12, 12));
        m_bypass->setFixedSize(18, 18);
        m_bypass->setAutoRaise(true);
        m_bypass->setIcon(GetNamedIcon("master_section_off 12"));
        m_bypass->setToolTip(tr("Bypass Master Section"));
        m_bypass->setWhatsThis(QCoreApplication::translate(
            "Audio", "If this button is activated, the Master Section is ignored. If the button is deactivated, the "
                     "audio is played through the Master Section."));
        // The document keeps its toggle private: only the string form reaches it.
        connect(m_bypass, SIGNAL(clicked()), m_wave.get(), SLOT(_toggleMasterSectionRouting()));
        connect(m_wave.get(), &TAudioObject::signalNewMasterSectionRouting, this,
                &TWaveView::_updateMasterSectionRoutingButtonLook);
        _updateMasterSectionRoutingButtonLook();
    }

    m_statusBar->addPermanentWidget(m_mousePosition);
    auto* indicators = new QWidget(m_statusBar);
    indicators->setObjectName(QStringLiteral("m_indicatorGroup"));
    auto* indicatorRow = new QHBoxLayout(indicators);
    indicatorRow->setContentsMargins(0, 0, 0, 0);
    indicatorRow->setSpacing(0);
    for (QWidget* indicator : std::initializer_list<QWidget*>{m_editCursor, m_selection, m_samplerKey, m_zoom,
                                                             m_audioProperties})
        indicatorRow->addWidget(indicator);
    m_statusBar->addPermanentWidget(indicators);
    if (m_bypass) {
        auto* bypassGroup = new QWidget(m_statusBar);
        bypassGroup->setObjectName(QStringLiteral("m_bypassGroup"));
        auto* bypassRow = new QHBoxLayout(bypassGroup);
        bypassRow->setContentsMargins(0, 0, 0, 0);
        bypassRow->setSpacing(0);
        bypassRow->addWidget(m_bypass);
        bypassRow->addSpacing(2);
        m_statusBar->addPermanentWidget(bypassGroup);
    }
}

QString TWaveView::selectionIndicatorText() const
{
    return m_selection->text();
}

QString TWaveView::audioPropertiesText() const
{
    return m_audioProperties->text();
}

// -------------------------------------------------------------------- slots

void TWaveView::_UpdatedMainControlXZoom()
{
    if (m_tool == kWaveToolPencil && mainScene()->samplesPerPixel() > kWavePencilMaxSamplesPerPixel)
        setTool(kWaveToolRangeSelection, true, true);
}

void TWaveView::_SelectStyle()
{
    // Both controls hold their new index before anyone hears of it: a
    // listener connected directly reads the style it is told about.
    bool changed = false;
    for (TWaveControl* control : {m_mainWaveControl, m_overviewWaveControl}) {
        const int32_t chosen =
            ChooseWaveStyle(WaveDisplayStyles(), WaveStyleSubject(*m_wave, control->midSideDisplay()));
        if (chosen == control->styleIndex())
            continue;
        control->setStyleIndex(chosen);
        changed = true;
    }
    if (changed)
        emit WaveStyleNotifier().signalUpdatedWaveStyle(EChangeScope::View);
}

void TWaveView::_UpdatedWaveStyle(EChangeScope change)
{
    for (TWaveControl* control : {m_mainWaveControl, m_overviewWaveControl}) {
        control->scene()->forceUpdate(change);
        control->repaintLevelRuler();
    }
}

void TWaveView::_ChangedMouseFramePosition(TWaveScene* scene, frame_t iFrame, int y)
{
    if (iFrame < 0 || !scene) {
        m_mousePosition->setText(QStringLiteral(" "));
        return;
    }
    QString text = scene->frameText(iFrame);
    const QString level = scene->levelText(y);
    if (!level.isEmpty())
        text += QStringLiteral("  ") + level;
    m_mousePosition->setText(text);
}

void TWaveView::_UpdatedCursorPosition()
{
    m_editCursor->setText(mainScene()->frameText(m_wave->cursorPosition()));
}

void TWaveView::_UpdatedSelectionRange()
{
    const TAudioEditState* state = m_wave->editState();
    const TWaveSelectionIndicator indicator =
        WaveSelectionIndicator(state->selectionFirst, state->selectionLast, m_wave->length(),
                               mainScene()->timeFormat(), m_wave->audioFormat());
    m_selection->setText(indicator.text);
    if (indicator.icon != m_selection->property("_kz_icon").toByteArray()) {
        m_selection->setIcon(GetNamedIcon(indicator.icon.constData()));
        m_selection->setProperty("_kz_icon", indicator.icon);
    }
}

void TWaveView::_UpdatedAudioProperties()
{
    int64_t bitRate = 0;
    if (m_wave->hasFilePath()) {
        TAudioFileFacts facts;
        bool error = false;
        if (GetAudioFileInfo(WaveViewFilePath(*m_wave), facts, error) && facts.compressed)
            bitRate = facts.bitRate;
    }
    m_audioProperties->setText(WaveAudioPropertiesText(m_wave->audioFormat(), bitRate));
}

void TWaveView::_UpdatedSceneZoomingX()
{
    m_zoom->setText(mainScene()->zoomText());
}

void TWaveView::_UpdatedMusicKey()
{
    m_samplerKey->setText(m_wave->rootKeyText());
}

void TWaveView::_updateMasterSectionRoutingButtonLook()
{
    updateMasterSectionButton(false);
}

void TWaveView::_OperationDone(const QString& mess, int recommendedReadTimeAsMs, int nElapsedSeconds)
{
    Q_UNUSED(nElapsedSeconds);
    m_statusBar->showMessage(mess, recommendedReadTimeAsMs);
}

void TWaveView::_DragStart()
{
    auto* data = new TDocViewMimeData(this, true, TDocViewPlacement::fromView(this));
    auto* drag = new TDrag(TDragImage(this), data);
    ExecDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    drag->deleteLater();
}

void TWaveView::_UserResizedSplitter()
{
    m_userSplitterSizes = m_waveControls->sizes();
}

void TWaveView::_ResetExportedRange()
{
    m_wave->resetExportedRange();
}

// ------------------------------------------------------------------ factory

TWaveView* CreateWaveView(QWidget* parent, TWave& wave)
{
    auto* type = dynamic_cast<TWaveMetaDocument*>(wave.type());
    if (!wave.lastMemento() && type && wave.hasFilePath() && QFileInfo::exists(WaveViewFilePath(wave))) {
        const QString path = TPath(type->mementoFilePath(WaveViewFilePath(wave), kCompanionNewest)).toSystemPath();
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            TDocMementoPtr memento = type->createMemento();
            if (memento) {
                memento->setViewMemento(std::make_unique<TWaveViewMemento>());
                bool read = false;
                try {
                    read = RestoreMementoFromFile(*memento, path, type->mementoKey(), WaveViewFilePath(wave));
                } catch (...) {
                    read = false;
                }
                if (read)
                    wave.doc_restoreMemento(memento);
            }
        }
    }
    const TWaveViewMemento* viewMemento = nullptr;
    if (const auto& memento = wave.lastMemento())
        viewMemento = dynamic_cast<const TWaveViewMemento*>(memento->viewMemento());
    return new TWaveView(parent, &wave, viewMemento);
}

void InstallWaveViewHooks()
{
    InstallWaveViewSnapshotHooks();
    // New markers are clamped and snapped by the focused window's control.
    InstallWaveMarkerAdjuster();
    // Peak builds report their progress and their end to the scenes over
    // the file.
    if (!AudioFileHooks().notifyDocumentsOfImageChange)
        AudioFileHooks().notifyDocumentsOfImageChange = &NotifyWaveScenesOfImageChange;
    WaveMementoHooks().createViewMemento = []() -> std::unique_ptr<AViewMemento> {
        return std::make_unique<TWaveViewMemento>();
    };
    WaveMementoHooks().captureViewMemento = [](const TWave& wave) -> std::unique_ptr<AViewMemento> {
        const TWaveView* view = TWaveView::viewOf(const_cast<TWave*>(&wave));
        return std::unique_ptr<AViewMemento>(view ? view->captureMemento() : nullptr);
    };
    WaveMetaDocumentHooks().createView = [](QObject* parent, TWave& wave) -> IDocView* {
        return CreateWaveView(qobject_cast<QWidget*>(parent), wave);
    };
}
