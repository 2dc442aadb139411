#include "lib.qtx/source/actions/action.h"

#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/application/rich_text.h"

#include "foundation/settings/auto_setting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QActionEvent>
#include <QtGui/QShortcutEvent>
#include <QtWidgets/QWidget>

namespace {

using TGermCache = QHash<TActionKey, TAction::TGerm*>;

TGermCache& GermCache()
{
    static TGermCache cache;
    return cache;
}

// Stores nothing; its exit hook frees the germs.
class TAutoSetting_ActionGerms : public TAutoSetting
{
public:
    TAutoSetting_ActionGerms()
        : TAutoSetting(102, "ActionGerms", 4)
    {
    }
    void saveHook(bool, TArchiveSerializer*) override { DeleteActionGerms(); }
};

TAutoSetting_ActionGerms gActionGermsGroup;

QString GermText(const char* text, const char* context, bool utf8)
{
    if (!text)
        return {};
    return utf8 ? QString::fromUtf8(text) : QCoreApplication::translate(context, text);
}

QString RemoveMnemonics(QString text)
{
    text.remove(u'&');
    return text;
}

} // namespace

// ---------------------------------------------------------------- germs

TAction::TGerm::TGerm(const TCommandDescriptor& descriptor)
    : key(descriptor.key)
    , descriptor(&descriptor)
{
    const bool utf8 = descriptor.options & ActionOption::Utf8Texts;
    const char* kindContext = (descriptor.options & ActionOption::Menu) ? "Menu" : "Command";
    const char* textContext = descriptor.translationContext ? descriptor.translationContext : kindContext;
    text = GermText(descriptor.text, textContext, utf8);
    iconText = GermText(descriptor.iconText, textContext, utf8);
    // Empty help texts are never looked up.
    auto helpText = [&](const char* value) {
        return value && *value ? GermText(value, kindContext, utf8) : QString();
    };
    toolTip = helpText(descriptor.toolTip);
    statusTip = helpText(descriptor.statusTip);
    whatsThis = helpText(descriptor.whatsThis);
    if (whatsThis.isEmpty())
        whatsThis = !statusTip.isEmpty() ? statusTip : !toolTip.isEmpty() ? toolTip : text;
    if (toolTip.isEmpty()) {
        toolTip = text;
        if (toolTip.endsWith(QLatin1String("...")))
            toolTip.chop(3);
    }
    ReloadIconNames();
}

TAction::TGerm::~TGerm() = default;

void TAction::TGerm::ReloadIconNames()
{
    if (!descriptor || !descriptor->icon || !*descriptor->icon)
        return;
    iconNames = ParseIconNames(QString::fromUtf8(descriptor->icon));
}

bool TAction::TGerm::BuildIcon(QIcon& icon, int) const
{
    if (!descriptor || !descriptor->icon)
        return false;
    icon = ComposedIcon(QString::fromUtf8(descriptor->icon), iconNames);
    return !icon.isNull();
}

void TAction::TGerm::ApplyToWidget(QWidget* widget, const char* extra) const
{
    if (!widget)
        return;
    widget->setToolTip(toolTip.isEmpty() ? text : toolTip);
    QString help = whatsThis;
    if (extra && *extra) {
        if (const auto& reference = ActionUiHooks().whatsThisHelpReference)
            help += reference(extra);
    }
    widget->setWhatsThis(help);
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("m_") + QString::fromUtf8(key));
}

TAction::TGerm* GetActionGerm(const TActionKey& key, bool* created)
{
    TGermCache& cache = GermCache();
    if (TAction::TGerm* germ = cache.value(key, nullptr))
        return germ;
    const TCommandDescriptor* descriptor = GetActionDescriptor(key);
    if (!descriptor)
        return nullptr;
    auto* germ = new TAction::TGerm(*descriptor);
    cache.insert(key, germ);
    if (created)
        *created = true;
    return germ;
}

TAction::TGerm* GetGerm(const TActionKey& key)
{
    return GetActionGerm(ActionKeyBase(key));
}

void DeleteActionGerms()
{
    TGermCache& cache = GermCache();
    qDeleteAll(cache);
    cache.clear();
}

// ---------------------------------------------------------------- TAction

TAction::TAction(QObject* parent, const TCommandDescriptor* descriptor)
    : QAction(parent)
    , m_descriptor(descriptor)
{
    setMenuRole(QAction::NoRole);
}

TAction::TAction(const QString& text, QObject* parent)
    : QAction(text, parent)
{
    setMenuRole(QAction::NoRole);
}

TAction::TAction(const QIcon& icon, const QString& text, QObject* parent)
    : QAction(icon, text, parent)
{
    setMenuRole(QAction::NoRole);
}

TAction::~TAction() = default;

TActionRegistry* TAction::registry() const
{
    return static_cast<TActionRegistry*>(m_registry.data());
}

void TAction::setRegistry(TActionRegistry* registry)
{
    m_registry = registry;
}

void TAction::setCallback(std::function<void()> callback, QObject* context)
{
    disconnect(m_callbackConnection);
    m_callback = std::make_unique<std::function<void()>>(std::move(callback));
    std::function<void()>* call = m_callback.get();
    m_callbackConnection = connect(this, &QAction::triggered, context ? context : this, [call] {
        if (*call)
            (*call)();
    });
}

bool TAction::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut: {
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        if (m_boundButton && !m_boundButton->isEnabled())
            return true;
        const QPointer<TActionRegistry> registry = this->registry();
        if (registry)
            registry->pushTriggerSource(1);
        activate(QAction::Trigger);
        if (registry)
            registry->popTriggerSource();
        return true;
    }
    case QEvent::DynamicPropertyChange:
        emit signalUpdatedProperty(static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName());
        break;
    default:
        break;
    }
    return QAction::event(event);
}

TProxyAction::TProxyAction(QAction* original, QObject* parent)
    : TAction(parent, nullptr)
    , m_original(original)
{
}

// ---------------------------------------------------------------- texts and icons of a key

QString ActionText(const TActionKey& key, bool longText, const TActionRegistry* registry)
{
    if (key.isEmpty())
        return {};
    const TAction::TGerm* germ = GetGerm(key);
    if (!germ)
        return {};
    if (ActionKeyHasParameter(key))
        return ActionInformer().customActionText(key, germ, longText, registry);
    if (germ->descriptor && (germ->descriptor->options & ActionOption::InformerTextHook))
        return ActionInformer().textHook(germ->text, germ, registry);
    return germ->text;
}

QString ActionHelpText(const TActionKey& key)
{
    const TAction::TGerm* germ = GetGerm(key);
    if (!germ)
        return {};
    if (ActionKeyHasParameter(key))
        return ActionInformer().customActionHelpText(key, germ, true);
    return GermHelpText(germ, true);
}

QString GermHelpText(const TAction::TGerm* germ, bool fallback)
{
    if (!germ)
        return {};
    if (!germ->whatsThis.isEmpty() || !fallback)
        return germ->whatsThis;
    if (!germ->statusTip.isEmpty())
        return germ->statusTip;
    if (!germ->toolTip.isEmpty())
        return germ->toolTip;
    return germ->text;
}

QString ActionToolTipText(const TActionKey& key)
{
    const TAction::TGerm* germ = GetGerm(key);
    return germ ? germ->toolTip : QString();
}

bool ActionIcon(const TActionKey& key, QIcon& icon, const TActionRegistry* registry, int size)
{
    const TAction::TGerm* germ = GetGerm(key);
    if (!germ)
        return false;
    if (!(germ->descriptor->options & ActionOption::RegistryIcon))
        return germ->BuildIcon(icon, size);
    const TAction* action = registry ? registry->action(key) : nullptr;
    if (!action)
        return false;
    icon = action->icon();
    return true;
}

bool ActionHasIconNames(const TActionKey& key)
{
    const TAction::TGerm* germ = GetGerm(key);
    return germ && !germ->iconNames.isEmpty();
}

// ---------------------------------------------------------------- small action functions

void SetActionCallback(QAction* action, std::function<void()> callback, QObject* context)
{
    if (auto* own = qobject_cast<TAction*>(action))
        own->setCallback(std::move(callback), context);
}

void ResetActionIcon(QAction* action)
{
    const auto* own = qobject_cast<TAction*>(action);
    if (!own || !own->descriptor())
        return;
    const TAction::TGerm* germ = GetActionGerm(own->descriptor()->key);
    QIcon icon;
    if (germ && germ->BuildIcon(icon, 0))
        action->setIcon(icon);
}

QString ActionPresetHint(const QAction* action)
{
    const auto* own = qobject_cast<const TAction*>(action);
    if (!own || !(own->options() & ActionOption::PresetData))
        return {};
    return QFileInfo(ActionDataPath(action)).completeBaseName();
}

void AppendPresetHint(QAction* action)
{
    const QString name = ActionPresetHint(action);
    if (name.isEmpty())
        return;
    const QString hint = HtmlBold(name);
    const QString toolTip = action->toolTip();
    if (toolTip.contains(hint))
        return;
    action->setToolTip(toolTip.isEmpty() ? hint : toolTip + QStringLiteral(" (") + hint + u')');
}

void EmitTriggeredWithState(QAction* action)
{
    if (action)
        emit action->triggered(action->isChecked());
}

void SetActionDataName(QAction* action, const char* name)
{
    if (action)
        action->setData(QByteArray(name));
}

void SetActionDataInt(QAction* action, int value)
{
    if (action)
        action->setData(value);
}

void SetActionHelpText(QAction* action, const QString& text)
{
    if (!action)
        return;
    action->setWhatsThis(text);
    action->setStatusTip(text);
}

void CopyToolTipToWhatsThis(QWidget* widget)
{
    if (widget && widget->whatsThis().isEmpty() && !widget->toolTip().isEmpty())
        widget->setWhatsThis(widget->toolTip());
}

QAction* FindActionByName(QWidget* widget, const QString& name)
{
    if (!widget || !widget->isVisible())
        return nullptr;
    for (QAction* action : widget->actions()) {
        if (action->objectName() == name)
            return action;
    }
    for (QObject* child : widget->children()) {
        if (!child->isWidgetType())
            continue;
        if (QAction* action = FindActionByName(static_cast<QWidget*>(child), name))
            return action;
    }
    return nullptr;
}

QAction* FindActionByNameInWindow(QWidget* widget, const QString& name)
{
    return widget ? FindActionByName(widget->window(), name) : nullptr;
}

QAction* FindActionWithData(const QWidget* owner, const QVariant& data)
{
    if (!owner || !data.isValid())
        return nullptr;
    for (QAction* action : owner->actions()) {
        if (action->data() == data)
            return action;
    }
    return nullptr;
}

void CopyActionAppearance(const QAction* from, QAction* to)
{
    if (!from || !to)
        return;
    to->setText(from->text());
    to->setIconText(from->iconText());
    to->setIcon(from->icon());
    to->setWhatsThis(from->whatsThis());
    to->setToolTip(from->toolTip());
    to->setStatusTip(from->statusTip());
}

QString TextWhyDisabled(const QObject* object)
{
    return object ? object->property("_cm_TextWhyDisabled").toString() : QString();
}

void SetActionTextWithPrefix(TAction* action, bool prefixed, const TActionKey& key, const TActionKey& prefixKey)
{
    if (!action || prefixed == action->hasPrefixedText())
        return;
    QString text;
    if (prefixed) {
        const TAction::TGerm* prefix = GetGerm(prefixKey);
        text = (prefix ? prefix->text : QString()) + QStringLiteral(" : ");
    }
    const TAction::TGerm* germ = GetGerm(key);
    text += germ ? germ->text : QString();
    action->setText(text);
    action->setPrefixedText(prefixed);
}

QString ToggleMessageText(const QAction* action, bool on)
{
    if (!action)
        return {};
    return RemoveMnemonics(action->text()) + QStringLiteral(": ")
        + HtmlBold(QCoreApplication::translate("TAction", on ? "ON" : "OFF"));
}

void ShowActionToggleMessage(const QAction* action, bool on)
{
    if (action && ActionServices::TemporaryMessagesEnabled())
        ActionServices::ShowCornerMessage(ToggleMessageText(action, on));
}

void ShowActionMessage(const QAction* action)
{
    if (action && ActionServices::TemporaryMessagesEnabled())
        ActionServices::ShowCornerMessage(RemoveMnemonics(action->text()));
}

QString ActionDataPath(const QObject* object)
{
    const auto* action = qobject_cast<const QAction*>(object);
    if (!action)
        return {};
    return action->data().toString();
}

TActionKey ActionKeyOfWidget(const QObject* widget)
{
    if (!widget)
        return {};
    const QString name = widget->objectName();
    if (!name.startsWith(QLatin1String("m_Act")))
        return {};
    return name.mid(2).toUtf8();
}

QString ActionKeyTextOfWidget(const QObject* widget)
{
    return QString::fromUtf8(ActionKeyOfWidget(widget));
}

QList<QAbstractButton*> FindActionButtons(const QWidget* widget)
{
    if (!widget)
        return {};
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->objectName().startsWith(QLatin1String("m_Act")))
            buttons.append(button);
    }
    return buttons;
}

QString RichWhatsThis(const QAction* action)
{
    if (!action)
        return {};
    QString text = action->whatsThis();
    if (text.isEmpty())
        return text;
    const QString hint = ActionServices::ShortcutHintText(action);
    if (!hint.isEmpty())
        text += QStringLiteral("<br><br>") + hint;
    return ActionServices::HtmlBulletList(text);
}

QList<QWidget*> AssociatedWidgets(const QAction* action)
{
    QList<QWidget*> widgets;
    if (!action)
        return widgets;
    for (QObject* object : action->associatedObjects()) {
        if (object->isWidgetType())
            widgets.append(static_cast<QWidget*>(object));
    }
    return widgets;
}

bool RemoveAllActions(QWidget* widget)
{
    if (!widget)
        return false;
    const QList<QAction*> actions = widget->actions();
    for (QAction* action : actions)
        widget->removeAction(action);
    return !actions.isEmpty();
}

void SyncButtonWithAction(QActionEvent* event)
{
    QAction* action = event ? event->action() : nullptr;
    if (!action)
        return;
    auto* parent = qobject_cast<QWidget*>(action->parent());
    if (!parent)
        return;
    const QString name = QStringLiteral("m_") + action->objectName();
    auto* button = parent->findChild<QAbstractButton*>(name);
    if (!button)
        return;
    button->setEnabled(action->isEnabled());
    if (button->isCheckable())
        button->setChecked(action->isChecked());
}
