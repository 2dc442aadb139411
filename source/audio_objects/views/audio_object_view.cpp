#include "source/audio_objects/views/audio_object_view.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/audio_objects/active_audio_objects.h"
#include "source/audio_objects/playback_commands.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace {

constexpr int32_t kAovPublisherBuckets = 5;
constexpr int32_t kAovOperationMaxAgeSeconds = 600;
constexpr char kAovSpeakerIconKey[] = "__tabSpeakerIcon";

int32_t AovCursorBlinkMode()
{
    const auto& mode = AudioObjectViewHooks().cursorBlinkMode;
    return mode ? mode() : 0;
}

void AovRegisterRegistryPointerType()
{
    static const bool registered = [] {
        qRegisterMetaType<const TActionRegistry*>("TActionRegistry*");
        return true;
    }();
    (void)registered;
}

// The tab's speaker: light when the tab is off, the scheme's contrast when on.
QIcon AovSpeakerTabIcon()
{
    QIcon icon = FindCachedNamedIcon(kAovSpeakerIconKey);
    if (!icon.isNull())
        return icon;
    icon.addPixmap(GetNamedPixmap("speaker_file_tab_light 16"), QIcon::Normal, QIcon::Off);
    icon.addPixmap(GetNamedPixmap(IsDarkColorScheme() ? "speaker_file_tab_light2 16" : "speaker_file_tab_dark 16"),
                   QIcon::Normal, QIcon::On);
    return CacheNamedIcon(QString::fromLatin1(kAovSpeakerIconKey), icon, false);
}

// The focus widget or a parent up to its window or dock widget that plays
// by itself ("_Play(QString)"); true when it answered with a text.
bool AovFocusWidgetPlays()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfMethod("_Play(QString)") >= 0) {
            QString answer;
            QMetaObject::invokeMethod(widget, "_Play", Qt::DirectConnection, Q_RETURN_ARG(QString, answer),
                                      Q_ARG(QString, QString()));
            return !answer.isEmpty();
        }
        if (widget->isWindow() || qobject_cast<QDockWidget*>(widget))
            break;
    }
    return false;
}

QPointer<TAudioObjectView>& AovLastTickedView()
{
    static QPointer<TAudioObjectView> view;
    return view;
}

TAudioObjectView* AovFirstViewOf(TAudioObject* object)
{
    return object ? dynamic_cast<TAudioObjectView*>(object->firstView()) : nullptr;
}

} // namespace

TAudioObjectViewHooks& AudioObjectViewHooks()
{
    static TAudioObjectViewHooks hooks;
    return hooks;
}

TPluginTimeInfo PluginTimeInfoFromMetrics(const TTimeFormatContext& metrics)
{
    TPluginTimeInfo info;
    const TMusicalTiming& musical = metrics.musical();
    if (musical.tempo > 0.0)
        info.tempo = musical.tempo;
    if (musical.beatsPerMeasure > 0 && musical.beatUnit > 0) {
        info.numerator = musical.beatsPerMeasure;
        info.denominator = musical.beatUnit;
    }
    const double rate = metrics.frameRate();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return info;
    const double whole = std::round(rate);
    // 23.976 and 29.97 run as 24 and 30 pulled down by 1000/1001.
    for (const double pulled : {24.0, 30.0}) {
        if (std::abs(rate - pulled * 1000.0 / 1001.0) < 0.005) {
            info.framesPerSecond = int32_t(pulled);
            info.pullDown = true;
            return info;
        }
    }
    info.framesPerSecond = int32_t(whole);
    return info;
}

TAudioObjectView::TAudioObjectView(QWidget* parent, TAudioObject* document)
    : TDocView(parent, document)
    , TEventPublisher(QByteArrayLiteral("WaveObjectView"), kAovPublisherBuckets)
    , TEventObserver(QByteArrayLiteral("TAudioObjectView"))
    , TChiefOperator("WaveObjectView", kAovOperationMaxAgeSeconds)
    , m_document(document)
{
    AovRegisterRegistryPointerType();
}

TAudioObjectView::~TAudioObjectView()
{
    // Leave the document while it still exists: the reference below may be
    // its last, and the manager must not keep a view that is going.
    leaveDocument();
}

int32_t TAudioObjectView::showProgress(const TStatusProgressRecord& record, int32_t flags)
{
    return m_progress.update(record, flags);
}

QIcon TAudioObjectView::tabIcon()
{
    if (m_document && m_document->isBeingPlayed())
        return AovSpeakerTabIcon();
    return TDocView::tabIcon();
}

// ------------------------------------------------------------ cursor blink

void TAudioObjectView::restartCursorBlink(TAudioObjectView* view, bool visible)
{
    if (!view)
        return;
    const int32_t mode = AovCursorBlinkMode();
    if (mode == 0)
        return;
    view->m_cursorBlinkCounter = visible ? (mode == 3 ? 3 : 2) : 0;
    view->updateCursor(visible);
}

void TAudioObjectView::cursorBlinkTick(bool active)
{
    if (AovCursorBlinkMode() == 0)
        return;
    if (active) {
        m_cursorBlinkCounter = m_cursorBlinkCounter > 0 ? m_cursorBlinkCounter - 1 : 1;
        updateCursor(true);
    } else if (m_cursorBlinkCounter != 0) {
        m_cursorBlinkCounter = 0;
        updateCursor(false);
    }
}

bool TAudioObjectView::isCursorShown(const TAudioObjectView* view)
{
    return AovCursorBlinkMode() == 0 || (view && view->m_cursorBlinkCounter > 0);
}

void TickCursorBlink()
{
    TAudioObjectView* active = GetActiveAudioObjectView();
    QPointer<TAudioObjectView>& last = AovLastTickedView();
    if (last && last != active)
        last->cursorBlinkTick(false);
    last = active;
    if (active)
        active->cursorBlinkTick(true);
}

// ----------------------------------------------------------- master section

void TAudioObjectView::updateMasterSectionButton(bool plain)
{
    QToolButton* button = masterSectionButton();
    if (!button)
        return;
    const bool takesPart = IsMasterSectionPlaybackOn();
    const int32_t routing = takesPart && m_document ? m_document->masterSectionRouting()
                                                    : int32_t(TAudioObject::kAlternativeRouting);
    const bool grey = routing == TAudioObject::kMasterSectionRouting || plain;
    const QByteArray name = grey ? QByteArrayLiteral("master_section_off 12")
                                 : QByteArrayLiteral("master_section_off_red 12");
    button->setEnabled(takesPart);
    if (name == m_masterSectionIconName)
        return;
    m_masterSectionIconName = name;
    button->setIcon(grey ? GetNamedIcon(name.constData()) : GetThemedIcon(TNamedIcon(name.constData())));
}

// -------------------------------------------------------------- time format

void TAudioObjectView::onNewTimeFormat(int format, const TTimeFormatContext& metrics)
{
    emit signalNewTimeFormat(format, metrics);
    const TAudioObjectViewHooks& hooks = AudioObjectViewHooks();
    if (hooks.workspaceTimeFormatNotifier) {
        if (TTimeFormatNotifier* notifier = hooks.workspaceTimeFormatNotifier())
            emit notifier->signalNewTimeFormat(format, metrics);
    }
    if (m_document && m_document->isBeingPlayed() && hooks.postPluginTimeInfo)
        hooks.postPluginTimeInfo(PluginTimeInfoFromMetrics(metrics));
}

// ----------------------------------------------------------------- commands

void TAudioObjectView::_ActPlayToggle(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, true))
        return;
    if (IsPlaying()) {
        StopPlayback(false);
        return;
    }
    const auto& anchor = AudioObjectViewHooks().playFromTransportAnchor;
    if (anchor && anchor())
        return;
    if (AovFocusWidgetPlays())
        return;
    GlobalStartPlayback(m_document.get(), this, {});
}

void TAudioObjectView::_ActPlayAtMouse(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, true))
        return;
    GlobalStartPlayback(m_document.get(), this, EPlayRangeOption::AtMouse);
}

void TAudioObjectView::_ActMoveCursorAtMouse(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, true))
        return;
    TAudioObject* object = nullptr;
    int64_t position = 0;
    if (!AudioObjectUnderMouse(&object, &position) || !object)
        return;
    object->setCursorPosition(position);
    if (object != m_document.get())
        object->activateAnyViewLater();
}

void TAudioObjectView::_ActMoveCursorAtPlayPos(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, true))
        return;
    TAudioObject* object = PlayingAudioObject();
    if (!object)
        return;
    int32_t flag = 0;
    const int64_t position = GetPlaybackOrCursorPosition(object, &flag, false);
    if (flag != 1 || position < 0)
        return;
    object->setCursorPosition(position);
    TAudioObjectView* first = AovFirstViewOf(object);
    if (first && first != GetActiveAudioObjectView())
        object->activateAnyViewLater();
}

// ------------------------------------------------------------ active views

TAudioObjectView* GetActiveAudioObjectView()
{
    return AovFirstViewOf(GetActiveAudioObject());
}

TAudioObjectView* GetActiveOrLastAudioObjectView()
{
    return AovFirstViewOf(GetActiveOrLastAudioObject());
}

QList<TAudioObjectView*> AllAudioObjectViews()
{
    QList<TAudioObjectView*> views;
    if (TDocManager* manager = GetDocManager()) {
        manager->forEachDocumentView([&views](TDocument*, IDocView* view) {
            if (auto* audioView = dynamic_cast<TAudioObjectView*>(view))
                views.append(audioView);
            return 0;
        });
    }
    return views;
}
