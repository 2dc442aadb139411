#pragma once

// TDocker: the docking controller. It runs one docking interaction, a drag
// of a panel or a tab group (the mouse is grabbed; releasing decides) or a
// pick by click: it fades the other windows, shows sticker widgets over
// the dock area under the cursor, highlights the zone of the hovered
// sticker, moves a preview of the dragged panel with the cursor and reports
// the choice once through signalWantTerminate: a dock location, a floating
// position, or nothing. The window manager owns it and carries the choice
// out. Main thread only; the rebuild of the stickers pumps events, so the
// controller guards itself against re-entrance (busy) and deletion.

#include "lib.qtx/source/docking/window_manager.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>

#include <memory>

class ASplitter;
class TDockSite;
class TDockStickerWidget;
class TFadeDriver;
class TFakePanelCaptionBar;
class TPixmapWidget;
class TShadowWidget;

Q_DECLARE_LOGGING_CATEGORY(LogDocking)

class TDocker : public ADocker
{
    Q_OBJECT

public:
    // What the fake panel shows for the cursor.
    enum EFakePanelState : int {
        kFakePanelIdle = 0,
        kFakePanelTargeted = 1,
        kFakePanelFloating = 3,
    };

    // data: the preview of a drag; null for a pick.
    TDocker(QObject* parent, TDockSpace* source, ADockable* dockable, EDockingMode mode, EPickMode pickMode,
            const TFakePanelData* data);
    ~TDocker() override;

    void Start(const QList<TDockSpace*>& spaces) override;
    void Finish() override;

    // Finds the area under the global point and rebuilds the stickers when
    // it changed (or when forced); whether they were rebuilt.
    bool TrackCursor(const QPoint& globalPoint, bool forced);
    // The drop targets for the area under the cursor (null: none).
    void ReconfigureStickerWidgets(ADockArea* area);

    // The zone a location of the side shows over a rectangle: a third of
    // its width or height, at most 100 pixels; the whole of it for the
    // center.
    static QRect ZoneRect(const QRect& rectangle, int side);
    // The topmost workspace window's widget at the global point: the
    // application's workspace windows by activation, then the others given.
    static QWidget* WidgetAtGlobal(const QPoint& globalPoint, const QList<QWidget*>& otherWindows);

    const QList<TDockStickerWidget*>& stickers() const { return m_stickers; }
    const QList<TDockSpace*>& spaces() const { return m_spaces; }
    const QList<TDockSpace*>& candidates() const { return m_candidates; }
    ADockArea* lastArea() const { return m_lastArea; }
    QWidget* highlightOverlay() const;
    TPixmapWidget* previewWidget() const { return m_previewWidget.get(); }
    TFakePanelCaptionBar* smallCaptionBar() const { return m_smallCaptionBar.get(); }
    TFakePanelCaptionBar* fullCaptionBar() const { return m_fullCaptionBar.get(); }
    EFakePanelState fakePanelState() const { return m_fakePanelState; }
    QPoint startPoint() const { return m_startPoint; }
    bool isFinished() const { return m_finished; }
    bool isBusy() const { return m_busy > 0; }
    int overrideCursorDepth() const { return m_overrideCursorDepth; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void _FadeInTaskDestroyed(QObject* task);
    void _FadeOutTaskDestroyed(QObject* task);
    void _EnterDockSticker(TDockStickerWidget* widget, int iSticker);
    void _LeaveDockSticker();
    void _FlashStickers(qreal value);
    void _EndFlashing();
    void _cancel();
    void _MakePanelFloating();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // ---- the fake panel and the release
    void updateFakePanel(const QPoint& globalPoint);
    bool isFarFromStart(const QPoint& globalPoint) const;
    void pushOverrideCursor(const QCursor& cursor);
    void popOverrideCursor();
    QWidget* mainWindow() const;
    void queue(const char* slot);
    TDockStickerWidget* stickerAt(const QPoint& globalPoint) const;
    void emitResult(const TDockLocation& location);

    // ---- the sticker configuration
    void addAreaStickers(TDockSpace* space, ADockArea* area, QList<TDockStickerWidget*>& list);
    void addSpaceEdgeStickers(TDockSpace* space, QList<TDockStickerWidget*>& list, bool inSpace);
    void addAutoHideEdgeStickers(TDockSpace* space, QList<TDockStickerWidget*>& list, bool highlighted);
    void addSingleSticker(const QRect& rectangle, const TDockLocation& location, QList<TDockStickerWidget*>& list,
                          TDockSpace* space, ADockArea* area, bool highlighted);
    TDockStickerWidget* carryOverCompound(TDockStickerWidget* made, bool inSpace);
    bool dropsByOverlap(TDockStickerWidget* widget, TDockSpace* space, ADockArea* area) const;
    void fadeIn(TDockStickerWidget* widget, float from, float to);
    void stopFadeIn(TDockStickerWidget* widget);
    void endOverlappingFadeOuts(TDockStickerWidget* widget);
    void connectSticker(TDockStickerWidget* widget);
    void removeStickerWidgets(bool all);

    QList<TDockSpace*> m_spaces;
    QList<TDockSpace*> m_candidates;
    QPointer<TShadowWidget> m_highlight; // a child of some window, which may take it along
    QPointer<QWidget> m_lastWidget;
    ADockArea* m_lastArea = nullptr;
    QList<TDockStickerWidget*> m_stickers;
    QList<QPointer<QWidget>> m_fadedWindows;
    QHash<QWidget*, float> m_savedOpacities;
    QList<TFadeDriver*> m_fadeInTasks;
    QList<TFadeDriver*> m_fadeOutTasks;
    QPixmap m_previewImage;
    QPoint m_previewOffset;
    QPoint m_startPoint;
    QPointer<QWidget> m_sourceWidget;
    bool m_distanceThreshold = false;
    std::unique_ptr<TFakePanelCaptionBar> m_smallCaptionBar;
    std::unique_ptr<TFakePanelCaptionBar> m_fullCaptionBar;
    std::unique_ptr<TPixmapWidget> m_previewWidget;
    QPointer<QWidget> m_grabbedWindow;
    int m_overrideCursorDepth = 0;
    int m_timerId = 0;
    int m_busy = 0;
    EFakePanelState m_fakePanelState = kFakePanelIdle;
    bool m_stickerCursor = false;
    bool m_finished = false;
    bool m_filtering = false;
    bool m_started = false;
    bool m_resultEmitted = false;
};
