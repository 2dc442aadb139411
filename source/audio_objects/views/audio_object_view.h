#pragma once

// TAudioObjectView: the common base of the audio-file and the montage
// windows. It keeps its audio object alive and adds what both editors
// share: the play, play-at-mouse and cursor commands, the speaker icon on
// the tab while the document plays, the master-section button, the
// blinking edit cursor, the forwarding of time-format changes, progress in
// the status bar, an operator queue for view changes and navigation sync,
// which mirrors scrolling, zooming and selection between editors. Main
// thread only.

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/dialogs/progress/status_bar_progress.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/audio_object_hooks.h"
#include "source/audio_objects/views/navigation_state.h"

#include "foundation/events/event_publisher.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/undo/chief_operator.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>

#include <cstdint>
#include <functional>

class QToolButton;
class TTimeFormatNotifier;

Q_DECLARE_INTERFACE(TEventPublisher, "TEventPublisher")
Q_DECLARE_INTERFACE(TEventObserver, "TEventObserver")
Q_DECLARE_INTERFACE(TChiefOperator, "TChiefOperator")

// What a hosted plug-in learns of the time format while the document plays.
struct TPluginTimeInfo
{
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    // Whole frames per second; with pullDown the rate runs 1000/1001 slower
    // (23.976 as 24, 29.97 as 30).
    int32_t framesPerSecond = 25;
    bool pullDown = false;

    friend bool operator==(const TPluginTimeInfo&, const TPluginTimeInfo&) = default;
};
TPluginTimeInfo PluginTimeInfoFromMetrics(const TTimeFormatContext& metrics);

// A playback cursor the engine reports for a view's display.
struct TPlaybackLocation
{
    int64_t position = -1;
    int32_t channel = -1; // -1: every channel
};

// What the view asks of the application, the transport bar, the main
// workspace and the playback queue, installed by them at start-up. Without
// them the cursor does not blink, nothing plays from an anchor, no
// workspace notifier hears of time formats and no queue thread exists.
struct TAudioObjectViewHooks
{
    // The global setting "editCursorBlinkTimeout": 0 no blinking.
    std::function<int32_t()> cursorBlinkMode;
    // True when the transport bar started playback from its anchor (its
    // play-from-anchor option is on).
    std::function<bool()> playFromTransportAnchor;
    std::function<TTimeFormatNotifier*()> workspaceTimeFormatNotifier;
    // False when no playback queue thread runs.
    std::function<bool(const TPluginTimeInfo& info)> postPluginTimeInfo;
};
TAudioObjectViewHooks& AudioObjectViewHooks();

class TAudioObjectView : public TDocView,
                         public TEventPublisher,
                         public TEventObserver,
                         public TChiefOperator,
                         public IAudioObjectView
{
    Q_OBJECT
    Q_INTERFACES(TEventPublisher TEventObserver TChiefOperator)

public:
    TAudioObjectView(QWidget* parent, TAudioObject* document);
    ~TAudioObjectView() override;

    TAudioObject* audioObject() const { return m_document.get(); }

    // --- the document view ---
    int32_t showProgress(const TStatusProgressRecord& record, int32_t flags) override;
    // The speaker icon while the document plays.
    QIcon tabIcon() override;
    TStatusBarProgressControl& progressControl() { return m_progress; }

    // --- the editors' operations ---
    // Called by the application's blink timer.
    virtual void cursorBlinkTick(bool active);
    virtual void showPlaybackLocation(const TPlaybackLocation& /*location*/, int32_t /*flags*/) {}
    // False when the position already lies inside the visible range less
    // 20 pixels on both sides; else scrolls: mode 0 to it, 1 to 20 pixels
    // from the left edge, 2 to 20 pixels from the right edge.
    virtual bool ensurePositionVisible(int64_t position, int mode) = 0;
    // Ignores a state captured by one of the view's own controls.
    virtual void applyNavigationState(const TNavigationState& state) = 0;
    virtual void updateCursor(bool /*visible*/) {}
    virtual void publishNavigationState() = 0;
    virtual bool isNavigationSyncOn() const = 0;
    virtual void setNavigationSyncOff() = 0;
    virtual TNavigationStatePtr captureNavigationState() const = 0;
    virtual QToolButton* masterSectionButton() const { return nullptr; }
    // Both editors call the base first, then update their time displays.
    virtual void onNewTimeFormat(int format, const TTimeFormatContext& metrics);

    // --- cursor blinking ---
    static void restartCursorBlink(TAudioObjectView* view, bool visible);
    // The editors draw the cursor only then.
    static bool isCursorShown(const TAudioObjectView* view);
    int32_t cursorBlinkCounter() const { return m_cursorBlinkCounter; }

    // --- master section and navigation sync ---
    // plain: the grey icon whatever the routing.
    void updateMasterSectionButton(bool plain);
    // The name of the icon last put on the master-section button.
    const QByteArray& masterSectionIconName() const { return m_masterSectionIconName; }
    static void setupNavigationSyncButton(TAudioObjectView* view, QToolButton* button);
    static void setNavigationSync(TAudioObjectView* view, QToolButton* button, bool on, bool broadcast);

signals:
    void signalNewTimeFormat(int format, const TTimeFormatContext& metrics);

public slots:
    void _ActPlayToggle(const TActionRegistry* registry);
    void _ActPlayAtMouse(const TActionRegistry* registry);
    void _ActMoveCursorAtMouse(const TActionRegistry* registry);
    void _ActMoveCursorAtPlayPos(const TActionRegistry* registry);

private:
    int32_t m_cursorBlinkCounter = 0;
    TStatusBarProgressControl m_progress;
    TRetainPtr<TAudioObject> m_document;
    int64_t m_reserved = 0;
    QByteArray m_masterSectionIconName;
};

// The first view of the active (or the last active) audio object; null when
// it has none.
TAudioObjectView* GetActiveAudioObjectView();
TAudioObjectView* GetActiveOrLastAudioObjectView();
// A tick of the application's blink timer: the active object's view blinks,
// the view ticked before (when another and still there) hides its cursor.
void TickCursorBlink();
// Every audio editor in the document manager's order.
QList<TAudioObjectView*> AllAudioObjectViews();

Q_DECLARE_METATYPE(const TActionRegistry*)
