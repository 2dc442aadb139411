#pragma once

// TActionRegistry: the commands of one window (the main window, a tool
// window, the recording window) with the object whose slots carry them
// out, its target. It creates TActions from command keys, connects each to
// the target's handler slot "_" + key + "()" (or "(bool)" for commands that
// take their new checked state, or the window's forwarding slots), runs
// them, and keeps the stacks through which a handler learns which action it
// is running or updating. The handler slot does both jobs: triggered, it
// runs the command; asked during an update, it reports availability through
// reportActionState, which returns true only when the command is to run.
//
// All registries are listed in one process-wide list through which a key
// can be executed wherever it is available. Main thread only.

#include "lib.qtx/source/actions/action.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>

class QMenu;
class QToolButton;
class TActionMap;
class IActionFactory;
struct TCustomActionRecord;

class TActionRegistry : public QObject
{
    Q_OBJECT

public:
    // Kind bits.
    enum : int {
        KeepsDocumentCommands = 0x1, // commands updated on document change stay here
        OwnShortcutScope = 0x2,      // no key conflicts with other registries' commands
        UsesMainRegistry = 0x4,      // delegated a global command to the main window's registry
    };

    // Three strings of setActionTexts, each applied when not empty.
    struct TTexts
    {
        QString text;
        QString toolTip;
        QString whatsThis;
    };

    TActionRegistry(QObject* target, const TActionKey& name, int kind, const QIcon& icon);
    ~TActionRegistry() override;

    QObject* target() const { return m_target.data(); }
    const TActionKey& name() const { return m_name; }
    int kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const QIcon& icon() const { return m_icon; }
    bool ownsActions() const { return m_ownsActions; }
    void setOwnsActions(bool owns) { m_ownsActions = owns; }
    const QHash<TActionKey, TAction*>& actions() const { return m_actions; }
    const QList<TActionMap*>& actionMaps() const { return m_actionMaps; }

    // --- look-up ---
    TAction* action(const TActionKey& key) const { return m_actions.value(key, nullptr); }
    // The object itself when it is a TAction, else the action of its widget key.
    TAction* actionOf(QObject* object) const;
    TAction* actionOfWidget(const QWidget* widget) const;
    // The main window for commands with MainWindowTarget, else the target.
    QObject* targetOf(const TAction* action) const;

    // --- creation ---
    // Null for a key without descriptor, an excluded context or a developer
    // command outside developer mode. Global commands, and document-change
    // commands of registries without KeepsDocumentCommands, go to the main
    // window's registry.
    TAction* createAction(const TActionKey& key, const TActionKey& baseKey, const QVariant* data, bool direct,
                          IActionFactory* factory);
    TAction* createAction(const TActionKey& key) { return createAction(key, key, nullptr, true, nullptr); }
    TAction* createActionForButton(QAbstractButton* button);
    // The buttons "m_Act*" below the widget get their actions.
    void bindButtons(QWidget* widget);
    void addActionToTarget(QAction* action);
    void makeExclusive(const QList<TActionKey>& keys);
    void excludeContext(uint32_t context) { m_excludedContexts.insert(context); }

    // --- connection ---
    // Connects the action to its handler; false when the connection failed
    // (the action is marked connected all the same and not retried).
    virtual bool connectAction(TAction* action, const TActionKey& key, bool hasParameter);
    void connectActions();
    void connectMenuActions(QWidget* widget);
    // "1_" + key + "()" or "1_" + key + "(bool)".
    static QByteArray HandlerSlotName(const TActionKey& key, bool withState);

    // --- execution ---
    // 1: through the event queue; otherwise at once.
    void triggerAction(const TActionKey& key, int mode);
    TAction* currentExecutingAction() const { return m_executionStack.isEmpty() ? nullptr : m_executionStack.last(); }
    TActionKey currentShortcutKey() const { return m_keyStack.isEmpty() ? TActionKey() : m_keyStack.last(); }
    bool triggeredByShortcut() const { return !m_triggerSources.isEmpty() && m_triggerSources.last() != 0; }
    QVariant forwardData() const { return m_forwardData.isEmpty() ? QVariant() : m_forwardData.last(); }
    bool isRepeated() const { return m_repeated; }
    void pushTriggerSource(uint8_t source) { m_triggerSources.append(source); }
    void popTriggerSource();

    // --- action state; nothing when the key has no action ---
    void setActionEnabled(const TActionKey& key, bool enabled);
    void setActionChecked(const TActionKey& key, bool checked, bool blockSignals);
    QPair<QString, QIcon> actionTextAndIcon(const TActionKey& key) const;
    QString actionWhatsThis(const TActionKey& key) const;
    void setActionTexts(const TActionKey& key, const TTexts& texts);
    // The action object stays where it is.
    void removeAction(const TActionKey& key) { m_actions.remove(key); }
    void setWidgetEnabled(QWidget* widget, bool enabled);
    void setButtonChecked(QAbstractButton* button, bool checked, bool* changed);

    // --- shortcuts ---
    // With defaults, the descriptor's default keys count as well.
    void applyShortcuts(const TActionKey& key, bool withDefaults);
    void applyShortcutsForWidget(QObject* object);

    // --- menus and update triggers ---
    // The key of the chosen action, or empty. The data is the forwarding
    // data while the menu runs; the customiser may change the menu first.
    TActionKey popupMenu(const TActionKey& menuKey, QWidget* parent, const QVariant& data,
                         const std::function<void(QMenu*)>& customiser);
    TActionKey popupMenu(const TActionKey& menuKey, QWidget* parent);
    TActionMap* actionMap(QObject* signaler, const char* signal, bool watchDestruction);
    void addUpdateTrigger(QObject* signaler, const char* signal, const TActionKey& key, bool watchDestruction,
                          bool unique);
    void addUpdateTriggers(QObject* signaler, const char* signal, const QList<TActionKey>& keys);
    void addNavigationTriggers(QObject* signaler, const TActionKey& key1, const TActionKey& key2);
    // Null signaler or signal: any.
    void unlinkActionMaps(QObject* signaler, const char* signal, bool keepConnection);

    // --- the update protocol ---
    // Called by handlers first: outside an update returns enabled (the
    // handler runs the command when true); during one applies the state to
    // the action being updated and returns false. Checked: 0, 1, or 255 to
    // leave it. Text and icon may be null; an empty text changes nothing.
    static bool reportActionState(const TActionRegistry* registry, bool enabled, uint8_t checked = 255,
                                  const QString* text = nullptr, const QIcon* icon = nullptr);
    // For handlers with nothing to report: true when not updating.
    static bool isExecuting(const TActionRegistry* registry);
    static bool isExecutingOutsideKeySetup(const TActionRegistry* registry);
    static TAction* currentUpdatingAction(const TActionRegistry* registry);
    void updateOneAction(TAction* action);
    // Updates the key's action when the informer says its context is
    // available, else disables it without asking its handler.
    TAction* updateAction(const TActionKey& key);
    void updateActions(const QList<TActionKey>& keys);
    void updateActions(std::initializer_list<const char*> keys);
    void updateActionsForKey(const TActionKey& key);
    // The widget's actions (with descriptor) and those of their menus.
    void UpdateMenuActions(QWidget* widget);
    void UpdateCheckableActions(QWidget* widget);

    // --- custom actions ---
    const TCustomActionRecord& createCustomAction(const TActionKey& baseKey, int group, int subgroup,
                                                  const QVariant& parameter, bool* existed, bool quiet);
    void removeCustomAction(const TActionKey& key);
    void addCustomActionsOfContext(QWidget* widget, uint32_t context, bool direct);
    void addCustomActionsOfCommand(const TActionKey& baseKey, QMenu* menu);

signals:
    void signalActiveDocChange();
    void signalNewDocType();

public slots:
    void _notifyUpdatedActions();
    void _updateAllActions();
    void _resetActionIcon(const TActionKey& key);

private slots:
    void _signalerDestroyed(QObject* object);
    void _triggerAction(QByteArray actionKeyName);

private:
    friend void ExecAction(TActionRegistry* registry, TAction* action, QObject* target);
    friend void TriggerAction(TActionRegistry* registry, QAction* action);

    void applyShortcuts(QAction* action, const TActionKey& key, const TCommandDescriptor* descriptor);
    void scheduleUpdatedNotification();
    void applyReportedState(TAction* action, bool enabled, uint8_t checked, const QString* text,
                            const QIcon* icon);

    QPointer<QObject> m_target;
    TActionKey m_name;
    int m_kind = 0;
    QSet<uint32_t> m_excludedContexts;
    QHash<TActionKey, TAction*> m_actions;
    QList<TActionMap*> m_actionMaps;
    QList<TAction*> m_updateStack;
    QList<TAction*> m_executionStack;
    QList<TActionKey> m_keyStack;
    QList<QVariant> m_forwardData;
    QList<uint8_t> m_triggerSources;
    bool m_answered = false;
    QList<TActionKey> m_pendingNotifications;
    bool m_notificationQueued = false;
    QString m_title;
    QIcon m_icon;
    TActionKey m_lastExecutedKey;
    bool m_repeated = false;
    bool m_ownsActions = false;
};

// --- the list of registries ---
void RegisterActionRegistry(TActionRegistry* registry);
QList<TActionRegistry*> AllActionRegistries();
// The action of the key in the last registry of the list that has one.
TAction* FindActionInAnyRegistry(const TActionKey& key, TActionRegistry** registry);
// The main window's registry; the main window registers it when it is built.
void SetMainWindowRegistry(TActionRegistry* registry);
TActionRegistry* MainWindowRegistry();
// The main window: the main registry's target, else the GUI application's.
QWidget* ActionsMainWindow();

QVariant ActionDataOf(const QObject* object);
void CreateActions(TActionRegistry* registry, const QList<TActionKey>& keys);
// Every registry of that name (every one for an empty name) gets the
// custom action.
void CreateCustomActionInRegistries(const TActionKey& registryName, const TCustomActionRecord& record);
QToolButton* FindToolButtonOfAction(const QWidget* widget, const QAction* action);

// --- execution ---
// Runs a command through the registry on the target: shows its What's This
// help instead in What's This mode, keeps the repeated flag, updates it
// afterwards when it says so. During an update it only asks the handler.
void ExecAction(TActionRegistry* registry, TAction* action, QObject* target);
void TriggerAction(TActionRegistry* registry, QAction* action);
// Runs the key where it is available, preferring an enabled action whose
// target lies inside the widget; false (after a short message) when none can.
bool ExecuteActionByKey(const TActionKey& key, QWidget* widget);
// The body of the forwarding slots of a window ("_ForwardAction()",
// "_ForwardActionSimple()"): finds the sender's action in the window's
// registry and runs it on the target that forwardTarget (given the action
// and the forwarding data) picks, or, for the simple form, on its
// registry's target.
void ForwardAction(TActionRegistry* windowRegistry, QObject* sender, bool simple,
                   const std::function<QObject*(TAction*, const QVariant&)>& forwardTarget);
void ApplyShortcutsEverywhere(const TActionKey& key, TActionRegistry* registry, bool withDefaults);

// --- the registries the program keeps ---
// "RecordingRegistry" (kind OwnShortcutScope, "record 16", "Record Window"):
// one action for every command of the recording table, in table order.
TActionRegistry* CreateRecordingRegistry(QObject* target);
// "PureShortcuts": no target, kind 0; holds the numeric-pad commands.
TActionRegistry* CreatePureShortcutRegistry();
// A numeric-pad command: the key made of the name and the number as text,
// created through the factory.
TAction* CreatePureShortcutAction(TActionRegistry* registry, const TActionKey& name, const QString& number,
                                  IActionFactory* factory);
