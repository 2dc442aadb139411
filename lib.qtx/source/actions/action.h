#pragma once

// TAction: the program's QAction. It keeps the command key, the registry
// that connected it, the descriptor of its command, an optional callback
// and an optional button that mirrors it. Between the constant descriptor
// and the action stands the germ (TAction::TGerm): the translated, derived
// texts and icon names of one command, built once per key and cached for
// the life of the process.
//
// Widgets tie themselves to commands by name: a widget that stands for a
// command is named "m_" + key; the dynamic properties "_cm_ActionKey",
// "_cm_TextWhyDisabled" and "_cm_NoActionToConnect" carry the rest.
// Main thread only.

#include "lib.qtx/source/actions/command_descriptor.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>

class QActionEvent;
class TActionRegistry;

class TAction : public QAction
{
    Q_OBJECT

public:
    class TGerm
    {
    public:
        explicit TGerm(const TCommandDescriptor& descriptor);
        virtual ~TGerm();

        // Parses the descriptor's icon field again (nothing when it is empty).
        void ReloadIconNames();
        // The composed icon of the icon field; whether it is not null. The
        // int is passed on and has no effect.
        bool BuildIcon(QIcon& icon, int) const;
        // Tool tip, What's This text (with the help reference of a topic)
        // and, for an unnamed widget, the name "m_" + key.
        void ApplyToWidget(QWidget* widget, const char* extra) const;

        TActionKey key;
        QString text;
        QString iconText;
        QString toolTip;
        QString statusTip;
        QString whatsThis;
        QString extraIconText; // applied to every action of the germ when set
        QList<QString> iconNames;
        const TCommandDescriptor* descriptor = nullptr;
    };

    TAction(QObject* parent, const TCommandDescriptor* descriptor);
    TAction(const QString& text, QObject* parent);
    TAction(const QIcon& icon, const QString& text, QObject* parent);
    ~TAction() override;

    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    bool hasPrefixedText() const { return m_prefixedText; }
    void setPrefixedText(bool prefixed) { m_prefixedText = prefixed; }
    bool isForwardSimple() const { return m_forwardSimple; }
    void setForwardSimple(bool simple) { m_forwardSimple = simple; }
    bool isTemplate() const { return m_template; }
    void setTemplate(bool isTemplate) { m_template = isTemplate; }
    QAbstractButton* boundButton() const { return m_boundButton.data(); }
    void setBoundButton(QAbstractButton* button) { m_boundButton = button; }
    const TActionKey& key() const { return m_key; }
    void setKey(const TActionKey& key) { m_key = key; }
    // Null before the registry connected it, and after the registry died.
    TActionRegistry* registry() const;
    void setRegistry(TActionRegistry* registry);
    const TCommandDescriptor* descriptor() const { return m_descriptor; }
    // The option bits of the descriptor, 0 without one.
    uint64_t options() const { return m_descriptor ? m_descriptor->options : 0; }

    // Replaces (and destroys) an earlier callback; called on triggered().
    void setCallback(std::function<void()> callback, QObject* context);

signals:
    void signalDataChecked(bool checked);
    void signalUpdated();
    void signalUpdateRequest();
    void signalUpdatedProperty(QByteArray name);

protected:
    bool event(QEvent* event) override;

private:
    bool m_connected = false;
    bool m_prefixedText = false;
    bool m_forwardSimple = false;
    bool m_template = false;
    std::unique_ptr<std::function<void()>> m_callback;
    QMetaObject::Connection m_callbackConnection;
    QPointer<QAbstractButton> m_boundButton;
    TActionKey m_key;
    QPointer<QObject> m_registry;
    const TCommandDescriptor* m_descriptor = nullptr;
};

// An action that stands for another; code that meets one works on that other.
class TProxyAction : public TAction
{
    Q_OBJECT

public:
    TProxyAction(QAction* original, QObject* parent);
    QAction* original() const { return m_original.data(); }

private:
    QPointer<QAction> m_original;
};

// --- germs ---
// The cached germ of a descriptor key, built on first use (created is set
// then); null for a key without descriptor.
TAction::TGerm* GetActionGerm(const TActionKey& key, bool* created = nullptr);
// A custom action's key shares the germ of its base key.
TAction::TGerm* GetGerm(const TActionKey& key);
// Deletes every cached germ (at exit).
void DeleteActionGerms();

// --- texts and icons of a key ---
QString ActionText(const TActionKey& key, bool longText, const TActionRegistry* registry);
QString ActionHelpText(const TActionKey& key);
// The What's This text; when empty and fallback is set, the status tip,
// else the tool tip, else the text.
QString GermHelpText(const TAction::TGerm* germ, bool fallback);
QString ActionToolTipText(const TActionKey& key);
bool ActionIcon(const TActionKey& key, QIcon& icon, const TActionRegistry* registry, int size);
bool ActionHasIconNames(const TActionKey& key);

// --- small action functions; null inputs do nothing or give empty ---
void SetActionCallback(QAction* action, std::function<void()> callback, QObject* context = nullptr);
void ResetActionIcon(QAction* action);
// " (" + the preset's name in bold + ")" after the tool tip of a preset
// command's action, once.
void AppendPresetHint(QAction* action);
QString ActionPresetHint(const QAction* action);
void EmitTriggeredWithState(QAction* action);
void SetActionDataName(QAction* action, const char* name);
void SetActionDataInt(QAction* action, int value);
// Both the What's This text and the status tip.
void SetActionHelpText(QAction* action, const QString& text);
// A widget without What's This text gets its tool tip as one.
void CopyToolTipToWhatsThis(QWidget* widget);
// Only in a visible widget: its first action of that object name, else in
// its child widgets, depth first.
QAction* FindActionByName(QWidget* widget, const QString& name);
QAction* FindActionByNameInWindow(QWidget* widget, const QString& name);
QAction* FindActionWithData(const QWidget* owner, const QVariant& data);
void CopyActionAppearance(const QAction* from, QAction* to);
QString TextWhyDisabled(const QObject* object);
void SetActionTextWithPrefix(TAction* action, bool prefixed, const TActionKey& key, const TActionKey& prefixKey);
void ShowActionToggleMessage(const QAction* action, bool on);
void ShowActionMessage(const QAction* action);
// The action's text without "&", ": " and a bold "ON" or "OFF".
QString ToggleMessageText(const QAction* action, bool on);
QString ActionDataPath(const QObject* object);
// The key of a widget named "m_Act…" (the name without "m_"); empty otherwise.
TActionKey ActionKeyOfWidget(const QObject* widget);
QString ActionKeyTextOfWidget(const QObject* widget);
// Every descendant button named "m_Act*".
QList<QAbstractButton*> FindActionButtons(const QWidget* widget);
// The What's This text, the shortcut hint after two line breaks, as a
// bullet list where it has items.
QString RichWhatsThis(const QAction* action);
QList<QWidget*> AssociatedWidgets(const QAction* action);
bool RemoveAllActions(QWidget* widget);
// The button "m_" + the action's name in the action's parent widget
// follows the action's enabled (and checked) state.
void SyncButtonWithAction(QActionEvent* event);
