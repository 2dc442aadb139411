#include "lib.qtx/source/actions/action_registry.h"

#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_map.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"
#include "lib.qtx/source/application/gui_application.h"

#include "foundation/logging/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QActionGroup>
#include <QtGui/QCursor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <array>

namespace {

QList<TActionRegistry*>& Registries()
{
    static QList<TActionRegistry*> registries;
    return registries;
}

QPointer<TActionRegistry> gMainRegistry;

QString StatusTipFromWhatsThis(QString text)
{
    const qsizetype list = text.indexOf(QLatin1String("<ul>"));
    if (list >= 0)
        text.truncate(list);
    text.replace(QLatin1String("<br>"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    return text.trimmed();
}

std::array<int32_t, 4> DescriptorKeys(const TCommandDescriptor& descriptor)
{
    return {int32_t(descriptor.defaultKeys[0]), int32_t(descriptor.defaultKeys[1]),
            int32_t(descriptor.defaultKeys[2]), int32_t(descriptor.defaultKeys[3])};
}

void AddToParent(QObject* parent, QAction* action)
{
    auto* widget = qobject_cast<QWidget*>(parent);
    if (widget && !widget->actions().contains(action))
        widget->addAction(action);
}

} // namespace

// ---------------------------------------------------------------- the list of registries

void RegisterActionRegistry(TActionRegistry* registry)
{
    if (registry && !Registries().contains(registry))
        Registries().append(registry);
}

QList<TActionRegistry*> AllActionRegistries()
{
    return Registries();
}

TAction* FindActionInAnyRegistry(const TActionKey& key, TActionRegistry** registry)
{
    const QList<TActionRegistry*>& registries = Registries();
    for (qsizetype i = registries.size() - 1; i >= 0; --i) {
        if (TAction* action = registries[i]->action(key)) {
            if (registry)
                *registry = registries[i];
            return action;
        }
    }
    if (registry)
        *registry = nullptr;
    return nullptr;
}

void SetMainWindowRegistry(TActionRegistry* registry)
{
    gMainRegistry = registry;
}

TActionRegistry* MainWindowRegistry()
{
    return gMainRegistry.data();
}

QWidget* ActionsMainWindow()
{
    if (gMainRegistry && gMainRegistry->target() && gMainRegistry->target()->isWidgetType())
        return static_cast<QWidget*>(gMainRegistry->target());
    return ActionServices::ApplicationMainWindow();
}

QVariant ActionDataOf(const QObject* object)
{
    const auto* action = qobject_cast<const QAction*>(object);
    return action ? action->data() : QVariant();
}

void CreateActions(TActionRegistry* registry, const QList<TActionKey>& keys)
{
    if (!registry)
        return;
    for (const TActionKey& key : keys)
        registry->createAction(key);
}

void CreateCustomActionInRegistries(const TActionKey& registryName, const TCustomActionRecord& record)
{
    for (TActionRegistry* registry : AllActionRegistries()) {
        if (registryName.isEmpty() || registry->name() == registryName)
            registry->createAction(record.key, record.baseKey, &record.parameter, true, nullptr);
    }
}

QToolButton* FindToolButtonOfAction(const QWidget* widget, const QAction* action)
{
    if (!widget || !action)
        return nullptr;
    for (QToolButton* button : widget->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

void ApplyShortcutsEverywhere(const TActionKey& key, TActionRegistry* registry, bool withDefaults)
{
    if (registry)
        registry->applyShortcuts(key, withDefaults);
    for (TActionRegistry* other : AllActionRegistries()) {
        if (other != registry)
            other->applyShortcuts(key, withDefaults);
    }
}

// ---------------------------------------------------------------- the registry

TActionRegistry::TActionRegistry(QObject* target, const TActionKey& name, int kind, const QIcon& icon)
    : m_target(target)
    , m_name(name)
    , m_kind(kind)
    , m_icon(icon)
{
}

TActionRegistry::~TActionRegistry()
{
    Registries().removeAll(this);
    if (m_ownsActions) {
        const QList<TAction*> actions = m_actions.values();
        m_actions.clear();
        qDeleteAll(actions);
    }
}

TAction* TActionRegistry::actionOf(QObject* object) const
{
    if (auto* own = qobject_cast<TAction*>(object))
        return own;
    if (object && object->isWidgetType())
        return actionOfWidget(static_cast<QWidget*>(object));
    return nullptr;
}

TAction* TActionRegistry::actionOfWidget(const QWidget* widget) const
{
    const TActionKey key = ActionKeyOfWidget(widget);
    return key.isEmpty() ? nullptr : action(key);
}

QObject* TActionRegistry::targetOf(const TAction* action) const
{
    if (action && (action->options() & ActionOption::MainWindowTarget))
        return ActionsMainWindow();
    return m_target.data();
}

// ---------------------------------------------------------------- creation

TAction* TActionRegistry::createAction(const TActionKey& key, const TActionKey& baseKey, const QVariant* data,
                                       bool direct, IActionFactory* factory)
{
    const TAction::TGerm* keyGerm = GetGerm(baseKey);
    if (!keyGerm)
        return nullptr;
    if (m_excludedContexts.contains(keyGerm->descriptor->context))
        return nullptr;
    // A ">" variant takes everything but its context, text, default keys and
    // parameter text from its command.
    const TActionKey name = ActionKeyVariantBase(ActionKeyBase(baseKey));
    const TAction::TGerm* germ = name == ActionKeyBase(baseKey) ? keyGerm : GetGerm(name);
    if (!germ)
        return nullptr;
    const TCommandDescriptor* descriptor = germ->descriptor;
    const uint64_t options = descriptor->options;

    if ((options & ActionOption::Developer) && !DeveloperUi())
        return nullptr;
    TActionRegistry* main = MainWindowRegistry();
    if (main && main != this) {
        if (options & ActionOption::Global) {
            m_kind |= UsesMainRegistry;
            return main->createAction(key, name, data, direct, nullptr);
        }
        if ((options & ActionOption::ActiveDocUpdate) && !(m_kind & KeepsDocumentCommands))
            return main->createAction(key, name, data, direct, nullptr);
    }

    if (TAction* existing = action(key))
        return existing;

    QObject* parent = (options & (ActionOption::MainWindowTarget | ActionOption::Global)) ? ActionsMainWindow()
                                                                                           : m_target.data();
    // Actions without a parent object would be lost; the registry keeps them.
    QObject* owner = parent ? parent : this;
    auto makeAction = [&] {
        return factory ? factory->createAction(this, owner, descriptor) : new TAction(owner, descriptor);
    };

    if ((options & ActionOption::Parameterised) && key != name && !action(name)) {
        TAction* templateAction = makeAction();
        if (!templateAction)
            return nullptr;
        AddToParent(parent, templateAction);
        templateAction->setTemplate(true);
        templateAction->setVisible(false);
        templateAction->setObjectName(QString::fromUtf8(name));
        templateAction->setKey(name);
        m_actions.insert(name, templateAction);
    }

    TAction* created = makeAction();
    if (!created)
        return nullptr;
    AddToParent(parent, created);
    created->setObjectName(QString::fromUtf8(name));
    if (data)
        created->setData(*data);
    created->setKey(key);
    m_actions.insert(key, created);

    const QString text = ActionText(key, false, this);
    created->setText(text);
    const QString longText = (options & ActionOption::Parameterised) ? ActionText(key, true, this) : text;

    created->setIconText(germ->iconText);
    if (!germ->toolTip.isEmpty())
        created->setToolTip(germ->toolTip);
    else if (!germ->iconNames.isEmpty())
        created->setToolTip(longText);
    AppendPresetHint(created);

    created->setStatusTip(!germ->statusTip.isEmpty() ? germ->statusTip : StatusTipFromWhatsThis(germ->whatsThis));
    if (!germ->whatsThis.isEmpty())
        created->setWhatsThis(germ->whatsThis);
    if (!germ->extraIconText.isEmpty())
        created->setIconText(germ->extraIconText);

    if (options & ActionOption::Bold) {
        QFont font = created->font();
        font.setBold(true);
        created->setFont(font);
    }
    if (options & (ActionOption::Checkable | ActionOption::CheckableWithState)) {
        created->setCheckable(true);
        created->setIconVisibleInMenu(false);
    }
    if (options & ActionOption::CreatedDisabled)
        created->setEnabled(false);
    if (options & ActionOption::InformerMenuRole)
        created->setMenuRole(ActionInformer().menuRole(descriptor->key));
    if (options & ActionOption::Invisible)
        created->setVisible(false);
    if (!direct && !(options & ActionOption::Forwarded))
        created->setForwardSimple(true);

    QIcon icon;
    if (germ->BuildIcon(icon, 0))
        created->setIcon(icon);

    // A custom action has no factory keys: its command's would fire twice.
    applyShortcuts(created, key, ActionKeyHasParameter(key) ? nullptr : keyGerm->descriptor);
    if (options & ActionOption::InformerCreationHook)
        ActionInformer().actionCreated(this, created);
    return created;
}

TAction* TActionRegistry::createActionForButton(QAbstractButton* button)
{
    const TActionKey key = ActionKeyOfWidget(button);
    if (key.isEmpty()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("createActionForButton", 2176);
        }
        return nullptr;
    }
    bool created = false;
    if (TAction::TGerm* germ = GetActionGerm(key, &created); germ && created) {
        if (germ->text.isEmpty())
            germ->text = button->text();
        if (germ->toolTip.isEmpty())
            germ->toolTip = button->toolTip();
        if (germ->statusTip.isEmpty())
            germ->statusTip = button->statusTip();
        if (germ->whatsThis.isEmpty())
            germ->whatsThis = button->whatsThis();
    }
    TAction* buttonAction = createAction(key);
    if (buttonAction)
        buttonAction->setBoundButton(button);
    return buttonAction;
}

void TActionRegistry::bindButtons(QWidget* widget)
{
    for (QAbstractButton* button : FindActionButtons(widget)) {
        if (button->property("_cm_NoActionToConnect").isValid())
            continue;
        TAction* bound = createActionForButton(button);
        if (!bound)
            continue;
        if (button->whatsThis().isEmpty())
            button->setWhatsThis(bound->whatsThis());
        if (bound->whatsThis().isEmpty()) {
            bound->setWhatsThis(button->whatsThis());
            bound->setStatusTip(button->whatsThis());
        }
        AddToParent(widget, bound);
        if (bound->options() & ActionOption::CheckableWithState)
            connect(button, &QAbstractButton::clicked, bound, &QAction::triggered);
        else
            connect(button, &QAbstractButton::clicked, bound, [bound] { emit bound->triggered(); });
    }
}

void TActionRegistry::addActionToTarget(QAction* action)
{
    AddToParent(m_target.data(), action);
}

void TActionRegistry::makeExclusive(const QList<TActionKey>& keys)
{
    auto* group = new QActionGroup(this);
    for (const TActionKey& key : keys) {
        if (TAction* member = action(key))
            group->addAction(member);
    }
}

// ---------------------------------------------------------------- action state

void TActionRegistry::popTriggerSource()
{
    if (!m_triggerSources.isEmpty())
        m_triggerSources.removeLast();
}

void TActionRegistry::setActionEnabled(const TActionKey& key, bool enabled)
{
    if (TAction* found = action(key))
        found->setEnabled(enabled);
}

void TActionRegistry::setActionChecked(const TActionKey& key, bool checked, bool blockSignals)
{
    TAction* found = action(key);
    if (!found)
        return;
    const QSignalBlocker blocker(blockSignals ? found : nullptr);
    found->setChecked(checked);
}

QPair<QString, QIcon> TActionRegistry::actionTextAndIcon(const TActionKey& key) const
{
    const TAction* found = action(key);
    return found ? qMakePair(found->text(), found->icon()) : QPair<QString, QIcon>();
}

QString TActionRegistry::actionWhatsThis(const TActionKey& key) const
{
    const TAction* found = action(key);
    return found ? found->whatsThis() : QString();
}

void TActionRegistry::setActionTexts(const TActionKey& key, const TTexts& texts)
{
    TAction* found = action(key);
    if (!found)
        return;
    if (!texts.text.isEmpty())
        found->setText(texts.text);
    if (!texts.toolTip.isEmpty())
        found->setToolTip(texts.toolTip);
    if (!texts.whatsThis.isEmpty())
        found->setWhatsThis(texts.whatsThis);
}

void TActionRegistry::setWidgetEnabled(QWidget* widget, bool enabled)
{
    TAction* found = actionOfWidget(widget);
    if (!found)
        return;
    widget->setEnabled(enabled);
    found->setEnabled(enabled);
}

void TActionRegistry::setButtonChecked(QAbstractButton* button, bool checked, bool* changed)
{
    TAction* found = actionOfWidget(button);
    if (!found)
        return;
    if (changed)
        *changed = button->isChecked() != checked || found->isChecked() != checked;
    button->setChecked(checked);
    found->setChecked(checked);
}

// ---------------------------------------------------------------- shortcuts

void TActionRegistry::applyShortcuts(const TActionKey& key, bool withDefaults)
{
    if (TAction* found = action(key))
        applyShortcuts(found, key, withDefaults ? GetActionDescriptor(key) : nullptr);
}

void TActionRegistry::applyShortcuts(QAction* target, const TActionKey& key, const TCommandDescriptor* descriptor)
{
    QList<QKeySequence> sequences;
    const bool hasDefaults = descriptor && descriptor->defaultKeys[0] != 0;
    TKeyShortcut entry;
    if (FindKeyShortcut(key, entry)) {
        if (entry.hasStroke())
            sequences.append(entry.sequence());
        if (hasDefaults)
            MarkFactoryKeyShortcut(key);
    } else if (hasDefaults) {
        std::array<int32_t, 4> codes{};
        const bool editable = !(descriptor->options & ActionOption::FixedShortcut);
        if (RegisterFactoryKeyShortcut(key, DescriptorKeys(*descriptor), editable, codes))
            sequences.append(QKeySequence(codes[0], codes[1], codes[2], codes[3]));
    }
    TMidiShortcut trigger;
    if (FindMidiShortcut(key, trigger) && trigger.hasEvent()) {
        auto pseudo = [](int32_t event) { return event ? MidiPseudoKeyCode(event) : 0; };
        sequences.append(QKeySequence(pseudo(trigger.events[0]), pseudo(trigger.events[1]),
                                      pseudo(trigger.events[2]), 0));
    }
    target->setShortcuts(sequences);
    if (const auto* own = qobject_cast<TAction*>(target); own && own->descriptor())
        target->setShortcutContext(ActionInformer().shortcutContext(own->descriptor()->context));
}

void TActionRegistry::applyShortcutsForWidget(QObject* object)
{
    if (!object)
        return;
    const TActionKey key = object->property("_cm_ActionKey").toByteArray();
    m_keyStack.append(key);
    applyShortcuts(key, false);
    m_keyStack.removeLast();
}

// ---------------------------------------------------------------- menus and update triggers

TActionKey TActionRegistry::popupMenu(const TActionKey& menuKey, QWidget* parent, const QVariant& data,
                                      const std::function<void(QMenu*)>& customiser)
{
    const auto& build = ActionUiHooks().buildMenu;
    if (!build)
        return {};
    m_forwardData.append(data);
    const QPointer<TActionRegistry> guard(this);
    TActionKey chosenKey;
    {
        std::unique_ptr<QMenu> menu(build(menuKey, this, parent));
        if (menu) {
            if (customiser)
                customiser(menu.get());
            connectMenuActions(menu.get());
            UpdateMenuActions(menu.get());
            const auto& exec = ActionUiHooks().execMenu;
            QAction* chosen = exec ? exec(menu.get(), QCursor::pos()) : menu->exec(QCursor::pos());
            if (const auto* own = qobject_cast<TAction*>(chosen))
                chosenKey = own->key();
        }
    }
    if (guard)
        m_forwardData.removeLast();
    return chosenKey;
}

TActionKey TActionRegistry::popupMenu(const TActionKey& menuKey, QWidget* parent)
{
    return popupMenu(menuKey, parent, QVariant(), {});
}

TActionMap* TActionRegistry::actionMap(QObject* signaler, const char* signal, bool watchDestruction)
{
    TActionMap* free = nullptr;
    for (TActionMap* map : std::as_const(m_actionMaps)) {
        if (map->isActive() && map->source() == signaler && map->signal() == signal)
            return map;
        if (!map->isActive() && !free)
            free = map;
    }
    TActionMap* map = free;
    if (map) {
        map->activate(signaler, signal);
    } else {
        map = new TActionMap(this, signaler, signal);
        m_actionMaps.append(map);
    }
    connect(signaler, signal, map, SLOT(_UpdateActions()));
    if (watchDestruction)
        connect(signaler, &QObject::destroyed, this, &TActionRegistry::_signalerDestroyed, Qt::UniqueConnection);
    return map;
}

void TActionRegistry::addUpdateTrigger(QObject* signaler, const char* signal, const TActionKey& key,
                                       bool watchDestruction, bool unique)
{
    TActionMap* map = actionMap(signaler, signal, watchDestruction);
    // The map holds each key once, so adding is unique in any case.
    Q_UNUSED(unique);
    map->addKey(key);
}

void TActionRegistry::addUpdateTriggers(QObject* signaler, const char* signal, const QList<TActionKey>& keys)
{
    TActionMap* map = actionMap(signaler, signal, false);
    for (const TActionKey& key : keys)
        map->addKey(key);
}

void TActionRegistry::addNavigationTriggers(QObject* signaler, const TActionKey& key1, const TActionKey& key2)
{
    TActionMap* map = actionMap(signaler, "2signalNavigationEvent()", false);
    map->addKey(key1);
    map->addKey(key2);
}

void TActionRegistry::unlinkActionMaps(QObject* signaler, const char* signal, bool keepConnection)
{
    for (TActionMap* map : std::as_const(m_actionMaps)) {
        if (!map->isActive())
            continue;
        if (signaler && map->source() != signaler)
            continue;
        if (signal && map->signal() != signal)
            continue;
        map->deactivate(!keepConnection);
    }
}

void TActionRegistry::_signalerDestroyed(QObject* object)
{
    unlinkActionMaps(object, nullptr, true);
}

// ---------------------------------------------------------------- the registries the program keeps

TActionRegistry* CreateRecordingRegistry(QObject* target)
{
    const QString iconName = QStringLiteral("record 16");
    auto* registry = new TActionRegistry(target, QByteArrayLiteral("RecordingRegistry"),
                                         TActionRegistry::OwnShortcutScope,
                                         ComposedIcon(iconName, ParseIconNames(iconName)));
    registry->setTitle(QCoreApplication::translate("UI", "Record Window"));
    registry->setOwnsActions(true);
    for (const TCommandDescriptor* record = kCommandTable4; record->key; ++record)
        registry->createAction(QByteArray(record->key));
    return registry;
}

TActionRegistry* CreatePureShortcutRegistry()
{
    auto* registry = new TActionRegistry(nullptr, QByteArrayLiteral("PureShortcuts"), 0, QIcon());
    registry->setOwnsActions(true);
    return registry;
}

TAction* CreatePureShortcutAction(TActionRegistry* registry, const TActionKey& name, const QString& number,
                                  IActionFactory* factory)
{
    if (!registry)
        return nullptr;
    const QVariant parameter(number);
    return registry->createAction(MakeParameterisedActionKey(name, parameter), name, &parameter, true, factory);
}
