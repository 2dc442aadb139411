// The hooks of the application core and the GUI application that the
// program's application object fills, its event filter, and the service
// steps it offers to other subsystems.

#include "source/app/korvane_application.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_rules.h"
#include "foundation/logging/log_switches.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "platform/ipc/remote_listener.h"
#include "source/app/app_services.h"
#include "source/app/application_parameters.h"
#include "source/app/event_filter.h"
#include "source/app/main_thread_messages.h"
#include "source/app/service_steps.h"
#include "source/app/startup_switches.h"

#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace {

constexpr int64_t kMontageStepIntervalMs = 60000;
constexpr char kReleaseDriverTrigger[] = "broadcast_release_asio_driver";
constexpr char kTabButtonProperty[] = "_cm_TabButton";

bool IsDark()
{
    const auto& dark = AppServices().isDarkColorScheme;
    return dark && dark();
}

QColor StyleColor(const char* name)
{
    const auto& color = AppServices().styleColor;
    return color ? color(QString::fromLatin1(name)) : QColor();
}

QColor PaletteColor(int role)
{
    const auto& color = AppServices().paletteColor;
    return color ? color(role) : QColor();
}

QColor SchemeColor(int role)
{
    const auto& color = GuiHooks().schemeColor;
    return color ? color(role) : QColor();
}

bool IsMarkedTabButton(const QObject* object)
{
    return qobject_cast<const QToolButton*>(object) && object->property(kTabButtonProperty).toBool();
}

bool IsMainEditArea(const QObject* object)
{
    return object->inherits("TEditArea");
}

// A picture window that goes away with its last look.
class TAboutWindow : public QLabel
{
public:
    explicit TAboutWindow(const QPixmap& picture)
        : QLabel(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setProperty("_cm_IgnorePickingGoodModalParent", true);
        setPixmap(picture);
        resize(picture.size());
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QLabel::hideEvent(event);
        deleteLater();
    }
    void mousePressEvent(QMouseEvent*) override { close(); }
};

} // namespace

// --- quit, ticks, shortcut contexts ---

bool TKorvaneApplication::canQuit(bool interactive)
{
    const TAppServices& services = AppServices();
    if (services.isRecording && services.isRecording()) {
        if (interactive) {
            ShowWarningMessage(tr("A recording is in progress!"));
            if (services.showRecordingWindow)
                services.showRecordingWindow();
        }
        return false;
    }
    return TGuiApplication::canQuit(interactive);
}

void TKorvaneApplication::onTenthSecondTick()
{
    TGuiApplication::onTenthSecondTick();
    const TAppServices& services = AppServices();
    if (services.flushLogging)
        services.flushLogging();
    if (services.deviceFacadeExists && services.deviceFacadeExists() && services.deviceCheck)
        services.deviceCheck();
    if (!StartupSwitches().noExchange && services.sequencerPoll)
        services.sequencerPoll();
    if (isInStartupOrLayout())
        return;
    if (std::exchange(m_syncOptions.errorPending, false))
        ShowSyncError();
    if (LogMidi().isInfoEnabled()) {
        if (const uint32_t word = MidiReceivedWord().exchange(0))
            qCInfo(LogMidi).noquote() << QString::asprintf("Midi Received: %08X", word);
    }
    RepostPendingOpen(ElapsedMilliseconds(), m_lastPendingOpenTake);
    if (StudioEqChangedFlag().exchange(false))
        RefreshStudioEqContext();
    if (QObject* moving = m_cursorMoveTarget.data(); moving && m_cursorMoveDirection != 0 && services.stepCursorMove)
        services.stepCursorMove(moving, m_cursorMoveDirection, modifierMode());
    if (services.montagePeriodicStep) {
        const int64_t now = ElapsedMilliseconds();
        const QWidget* active = QApplication::activeWindow();
        if (m_nextMontageStep == 0) {
            m_nextMontageStep = now + kMontageStepIntervalMs; // not on the first occasion
        } else if (now >= m_nextMontageStep && active && !QApplication::activeModalWidget()) {
            services.montagePeriodicStep(now);
            m_nextMontageStep = now + kMontageStepIntervalMs;
        }
    }
    if (StopRequestedFlag().exchange(false)) {
        if (services.stopPlayback)
            services.stopPlayback(0);
        if (services.stopRecording)
            services.stopRecording();
        if (services.resetDeviceAfterStop)
            services.resetDeviceAfterStop();
    }
    if (services.widgetUtilitiesStep)
        services.widgetUtilitiesStep();
    if (services.audioFileDocumentsStep)
        services.audioFileDocumentsStep(0);
    if (services.audioFileLayerStep)
        services.audioFileLayerStep();
}

bool TKorvaneApplication::shortcutContextsOverlap(int a, int b) const
{
    return TGuiApplication::shortcutContextsOverlap(a, b) || ProgramShortcutContextRule(a, b)
           || ProgramShortcutContextRule(b, a);
}

TToolWindowActionMap TKorvaneApplication::addToolWindowActions(TToolWindowActionMap map) const
{
    if (map)
        AddDefaultToolWindowActions(*map);
    return map;
}

// --- icons, style kinds, colours, pictures ---

QIcon TKorvaneApplication::applicationIcon() const
{
    const auto& icon = AppServices().namedIcon;
    return icon ? icon(QStringLiteral("Korvane")) : QIcon();
}

QString TKorvaneApplication::resolveIconName(const QString& name) const
{
    return name == QLatin1String("$ApplicationIcon$") ? QStringLiteral("Korvane") : name;
}

int TKorvaneApplication::styleKindOf(const QObject* object) const
{
    if (!object)
        return TGuiApplication::styleKindOf(object);
    if (object->objectName() == QLatin1String("ExtendTransportBarButton"))
        return IsDark() ? 26 : 2;
    if (object->inherits("TComboPushButton") || object->inherits("TFileItemTabbedArea") || IsMainEditArea(object))
        return 6;
    if (object->inherits("TFileGroupTabBar") || IsMarkedTabButton(object) || object->inherits("TMontageView"))
        return 14;
    return TGuiApplication::styleKindOf(object);
}

TIconColorSet TKorvaneApplication::themeAwareIconColors(const QObject* object) const
{
    TIconColorSet set = TGuiApplication::themeAwareIconColors(object);
    if (!object)
        return set;
    QColor& normal = set.colors[2];
    QColor& active = set.colors[3];
    if (object->inherits("TFileGroupTabBar") || IsMarkedTabButton(object)) {
        normal = active = StyleColor("tabBarIcon");
        if (const auto& isDefault = AppServices().isDefaultColorScheme; isDefault && isDefault())
            normal = PaletteColor(7);
    } else if (object->objectName() == QLatin1String("ExtendTransportBarButton") && IsDark()) {
        normal = active = PaletteColor(7);
    } else if (object->property("_cm_LightButton").toBool()) {
        active = SchemeColor(2);
    } else if (object->inherits("TMontageView")) {
        active = SchemeColor(2);
        normal = StyleColor("montageIcon");
    }
    return set;
}

TIconColorSet TKorvaneApplication::dualColorIconColors(const QObject* object) const
{
    TIconColorSet set = TGuiApplication::dualColorIconColors(object);
    if (object
        && (object->inherits("TFileItemTabbedArea") || object->inherits("TFileGroupTabBar") || IsMainEditArea(object))) {
        for (int i = 0; i < 4; ++i)
            set.colors[i] = StyleColor(QStringLiteral("tab%1").arg(i).toLatin1().constData());
    }
    return set;
}

QPixmap TKorvaneApplication::namedPixmap(const QString& name, int size) const
{
    if (name.startsWith(QLatin1String("@fade_"))) {
        if (const auto& fade = AppServices().fadeShapePixmap)
            return fade(name, size);
    }
    return {};
}

void TKorvaneApplication::showAboutWindow()
{
    QPixmap background(QStringLiteral(":/") + options().aboutImage);
    if (background.isNull()) {
        background = QPixmap(640, 700);
        background.fill(QColor(32, 32, 36));
    }
    const TAppServices& services = AppServices();
    const QStringList credits = services.aboutCredits ? services.aboutCredits() : QStringList();
    const QString pluginVersion = services.pluginVersionText ? services.pluginVersionText() : QString();
    auto* window = new TAboutWindow(PaintAboutPicture(background, credits, options().fullVersionText, pluginVersion));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
    window->show();
}

void TKorvaneApplication::refreshStandardCursors()
{
    TGuiApplication::refreshStandardCursors();
    if (const auto& refresh = AppServices().refreshThemeTables)
        refresh();
}

void TKorvaneApplication::closeDiagnosticWindows()
{
    if (const auto& close = AppServices().closeMonitorWindows)
        close();
}

void TKorvaneApplication::onActiveChanged(bool active)
{
    if (!active) {
        if (const auto& release = AppServices().releaseDeviceIfInactive)
            release();
    }
}

void TKorvaneApplication::openToolWindowByName(const QString& name, int first, int second)
{
    if (const auto& ensure = AppServices().ensureMasterSection)
        ensure();
    TGuiApplication::openToolWindowByName(name, first, second);
}

void TKorvaneApplication::stopRunningActivities()
{
    const TAppServices& services = AppServices();
    if (services.stopPlayback)
        services.stopPlayback(0);
    if (services.closeRecordingWindow)
        services.closeRecordingWindow();
    if (services.stopBuiltInDeviceTest)
        services.stopBuiltInDeviceTest();
}

void TKorvaneApplication::_LinkActivated(QPointer<QWidget> associatedWidget, QString whatsThis)
{
    // Links of the program's own kinds: "_EditFx_" followed by the target,
    // and "_OpenAudioRegions_".
    static const QString editEffects = QStringLiteral("_EditFx_");
    if (whatsThis.startsWith(editEffects)) {
        _LinkActivated(associatedWidget, editEffects, whatsThis.mid(editEffects.size()));
        return;
    }
    if (whatsThis == QLatin1String("_OpenAudioRegions_")) {
        _LinkActivated(associatedWidget, whatsThis, QString());
        return;
    }
    TGuiApplication::_LinkActivated(associatedWidget, whatsThis);
}

void TKorvaneApplication::_LinkActivated(QPointer<QWidget> widget, QString key, QString target)
{
    if (!widget)
        return;
    if (key == QLatin1String("_EditFx_")) {
        const auto& edit = AppServices().editEffects;
        for (const char* kind : {"clip", "track"}) {
            const QString prefix = QLatin1String(kind) + u':';
            if (!target.startsWith(prefix))
                continue;
            bool ok = false;
            const qint64 id = target.mid(prefix.size()).toLongLong(&ok);
            if (ok && edit)
                edit(widget.data(), QLatin1String(kind), id);
        }
        return;
    }
    if (key == QLatin1String("_OpenAudioRegions_")) {
        AudioRegionsRequestedFlag().store(true);
        widget->show();
        return;
    }
    TGuiApplication::_LinkActivated(widget, key);
}

// --- event filter ---

bool TKorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    if (!m_eventFilter || QThread::currentThread() != thread())
        return TGuiApplication::notify(receiver, event);
    if (m_eventFilter->beforeDelivery(receiver, event))
        return true;
    const bool result = TGuiApplication::notify(receiver, event);
    m_eventFilter->afterDelivery(event);
    return result;
}

void TKorvaneApplication::DropTransientPopup()
{
    m_eventFilter->dropTransientPopup();
}

// --- service steps ---

void TKorvaneApplication::SaveDiagnosticSwitches()
{
    QSettings* startup = appSettings() ? appSettings()->activeStartup : nullptr;
    if (!startup)
        return;
    const TLogSwitches& switches = LogSwitches();
    startup->setValue(QStringLiteral("crashReport"), CrashReportSwitch());
    startup->setValue(QStringLiteral("errorLogging"), switches.errorLogging.load());
    startup->setValue(QStringLiteral("diagCode1"), switches.diagCode1);
    startup->setValue(QStringLiteral("diagCode2"), switches.diagCode2);
    UpdateLogRules();
}

int TKorvaneApplication::WarnIfVeryLowLatency()
{
    const auto& blockSize = AppServices().processingBlockSize;
    const int samples = blockSize ? blockSize() : 0;
    WarnAboutLowLatency(samples);
    return samples;
}

void TKorvaneApplication::_DropOutDetected()
{
    WarnIfVeryLowLatency();
}

void TKorvaneApplication::_LatencyChanged()
{
    WarnIfVeryLowLatency();
}

void TKorvaneApplication::ListSettingsLocations(QStringList& paths, QStringList& titles,
                                                QStringList& descriptions) const
{
    if (!appSettings())
        return;
    const auto& vst3 = AppServices().vst3UserPresetFolder;
    for (const TSettingsLocation& location : SettingsLocations(*appSettings(), vst3 ? vst3() : QString())) {
        paths.append(location.path);
        titles.append(location.title);
        descriptions.append(location.description);
    }
}

void TKorvaneApplication::InitRemoteTrigger()
{
    const TScopedLogMarker marker(LogStartup(), "InitRemoteTrigger");
    if (!m_remoteListener)
        m_remoteListener = std::make_unique<Halvorn::RemoteListener>();
    // On the listener's thread: only what the engine and the device facade
    // allow from there.
    m_remoteListener->listen(kReleaseDriverTrigger, [](const char* name) {
        qCInfo(LogAsioSharing) << "XJEx remote trigger" << name;
        const TAppServices& services = AppServices();
        if (!services.deviceFacadeExists || !services.deviceFacadeExists())
            return;
        if (services.suspendPlaybackQueue)
            services.suspendPlaybackQueue();
        PumpEventLoop(kReleaseDriverTrigger, 10, QEventLoop::ExcludeUserInputEvents);
        if (services.suspendDeviceFacade)
            services.suspendDeviceFacade();
    });
}

void TKorvaneApplication::BlinkEditCursor()
{
    if (isQuitting())
        return;
    const TAppServices& services = AppServices();
    QObject* active = services.activeAudioObject ? services.activeAudioObject() : nullptr;
    if (active && services.editCursorTick)
        services.editCursorTick(active, true);
    QObject* previous = m_blinkTarget.data();
    // The object that lost the focus keeps its cursor visible.
    if (previous && previous != active && services.isOpenDocument && services.isOpenDocument(previous)
        && services.editCursorTick)
        services.editCursorTick(previous, false);
    m_blinkTarget = active;
}

QString TKorvaneApplication::GetDefaultDocumentFolder(int kind)
{
    return DefaultDocumentFolder(kind);
}
