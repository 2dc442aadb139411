#pragma once

// Companions that add behaviour to existing widgets without subclassing
// them: each filters the events of the object it watches and is that
// object's Qt child, so it dies with it. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QDropEvent;
class QMimeData;
class QAbstractItemView;
class QWidget;

class TFocusMonitor : public QObject
{
    Q_OBJECT
public:
    // 0 on focus in, 1 on focus out.
    using TCallback = std::function<void(int)>;
    TFocusMonitor(QObject* watched, TCallback callback);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCallback m_callback;
};

// Keeps a companion widget over the watched one: same position and size.
class TMimicResizer : public QObject
{
    Q_OBJECT
public:
    TMimicResizer(QWidget* watched, QWidget* companion);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_companion;
};

class TWidgetDropSpotMonitor : public QObject
{
    Q_OBJECT
public:
    using TCanDrop = std::function<bool(const QMimeData*)>;
    using TDrop = std::function<void(QDropEvent*)>;
    TWidgetDropSpotMonitor(QWidget* watched, TCanDrop canDrop, TDrop drop);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCanDrop m_canDrop;
    TDrop m_drop;
};

class TLeftClickEventMonitor : public QObject
{
    Q_OBJECT
public:
    using TCallback = std::function<void(QObject*)>;
    TLeftClickEventMonitor(QObject* watched, TCallback callback);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCallback m_callback;
    QPointer<QObject> m_watched;
};

// The standard editing keys of an item view, claimed before the application's
// shortcuts and posted to the application as item-view commands.
class TItemViewShortcutOverrider : public QObject
{
    Q_OBJECT
public:
    enum ECommand : int {
        Delete = 0x1,
        Cut = 0x2,
        Copy = 0x4,
        Paste = 0x8,
        SelectAll = 0x10,
        CtrlS = 0x20,
        Activate = 0x40,
        StartEditing = 0x80,
        KeyboardSearch = 0x100,
        Find = 0x200,
    };
    // Every command except Ctrl+S and Return: lists and marker panels.
    static constexpr int kListCommands = 0x39f;
    // As kListCommands without find: edit-history panels.
    static constexpr int kHistoryCommands = 0x19f;
    static constexpr int kTypingOnly = 0x100;

    TItemViewShortcutOverrider(QAbstractItemView* view, int commands);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_commands;
};

// Where item-view commands are posted: the application object unless a test
// gives another receiver with the slot _ItemViewShortcut(int).
void SetItemViewShortcutReceiver(QObject* receiver);

TFocusMonitor* CreateFocusMonitor(QObject* watched, TFocusMonitor::TCallback callback);
TMimicResizer* CreateMimicResizer(QWidget* watched, QWidget* companion);
TWidgetDropSpotMonitor* CreateWidgetDropSpotMonitor(QWidget* watched, TWidgetDropSpotMonitor::TCanDrop canDrop,
                                                    TWidgetDropSpotMonitor::TDrop drop);
TLeftClickEventMonitor* CreateLeftClickEventMonitor(QObject* watched, TLeftClickEventMonitor::TCallback callback);
TItemViewShortcutOverrider* CreateItemViewShortcutOverrider(QAbstractItemView* view, int commands);
