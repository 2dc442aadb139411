#include "lib.qtx/source/docking/ribbon_panel_controls.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_layout.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/docking/ribbon_panel.h"
#include "lib.qtx/source/docking/ribbon_panel_widget_with_caption.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QWidgetAction>

#include <atomic>
#include <memory>

namespace {

std::atomic<bool> gRibbonControlsUnknownKeyWarned{false};
std::atomic<bool> gRibbonControlsUnknownPresetKeyWarned{false};

QAction* RibbonControlsMainAction(const QByteArray& key)
{
    TActionRegistry* registry = MainWindowRegistry();
    return registry != nullptr ? registry->action(key) : nullptr;
}

// The tool button the panel layout made for the action, or null.
QToolButton* RibbonControlsButtonOf(TRibbonPanel* panel, QAction* action)
{
    ARibbonPanelLayout* layout = panel->panelLayout();
    return layout != nullptr ? qobject_cast<QToolButton*>(layout->widgetAt(layout->indexOfAction(action))) : nullptr;
}

QByteArray RibbonControlsCommandKey(const QAction* action)
{
    if (const auto* command = qobject_cast<const TAction*>(action); command != nullptr && !command->key().isEmpty())
        return command->key();
    return action->objectName().toLatin1();
}

bool RibbonControlsRegistryIdle(const TActionRegistry* registry)
{
    return registry != nullptr && registry->currentExecutingAction() == nullptr &&
           TActionRegistry::currentUpdatingAction(registry) == nullptr;
}

void RibbonControlsPrepareWidget(QWidgetAction* action, QWidget* widget)
{
    action->setDefaultWidget(widget);
    // Hidden by the widget action; the panel layout shows it where it goes.
    widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    widget->setAttribute(Qt::WA_Hover);
}

template <typename TButton>
TButton* RibbonControlsAddCommandButton(TRibbonPanel* panel, const QByteArray& key, bool withIcon)
{
    QAction* action = RibbonControlsMainAction(key);
    if (action == nullptr)
        return nullptr;
    auto* button = new TButton(action->iconText());
    button->setToolTip(action->toolTip());
    button->setWhatsThis(action->whatsThis());
    button->setFocusPolicy(Qt::NoFocus);
    if (withIcon)
        button->setIcon(panel->themedIcon(action->icon()));
    QWidgetAction* widgetAction = AddWidget(panel, button);
    button->setProperty("_cm_ActionKey", key);
    widgetAction->setObjectName(QString::fromLatin1(key));
    // From the start, not only after the command's next change.
    button->setChecked(action->isChecked());
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
    return button;
}

} // namespace

QAction* AddAction(TRibbonPanel* panel, QAction* action, int iconKind, Qt::ToolButtonStyle style, QMenu* menu,
                   QToolButton::ToolButtonPopupMode mode)
{
    panel->addAction(action);
    QToolButton* button = RibbonControlsButtonOf(panel, action);
    if (button == nullptr)
        return action;
    button->setToolButtonStyle(style);
    button->setIconSize(ribbonIconSize(action->icon(), iconKind));
    action->setIcon(panel->themedIcon(action->icon()));
    if (menu != nullptr || action->menu<QMenu*>() != nullptr) {
        button->setPopupMode(mode);
        if (menu != nullptr)
            button->setMenu(menu);
    }
    return action;
}

QAction* AddActionKey(TRibbonPanel* panel, const char* key, int iconKind, Qt::ToolButtonStyle style)
{
    QAction* action = RibbonControlsMainAction(QByteArray(key));
    if (action == nullptr) {
        WarnOnce(gRibbonControlsUnknownKeyWarned, "AddActionKey", 533);
        return nullptr;
    }
    return AddAction(panel, action, iconKind, style, nullptr, QToolButton::MenuButtonPopup);
}

QAction* AddActionKeyWithMenu(TRibbonPanel* panel, const char* key, int iconKind, Qt::ToolButtonStyle style,
                              QMenu* menu, QToolButton::ToolButtonPopupMode mode)
{
    QAction* action = RibbonControlsMainAction(QByteArray(key));
    return action != nullptr ? AddAction(panel, action, iconKind, style, menu, mode) : nullptr;
}

QAction* AddActionWithPresetMenu(TRibbonPanel* panel, const QByteArray& key)
{
    QAction* action = RibbonControlsMainAction(key);
    if (action == nullptr) {
        WarnOnce(gRibbonControlsUnknownPresetKeyWarned, "AddActionWithPresetMenu", 551);
        return nullptr;
    }
    auto* menu = new TMenu(TMenu::PopupMenu, panel);
    menu->caption.set(TMenuCaption::Horizontal, QCoreApplication::translate("TRibbonPanel", "Apply Preset"), 3);
    menu->setProperty("_cm_ActionKey", key);
    QObject::connect(menu, &QMenu::aboutToShow, panel, &TRibbonPanel::_PresetMenuAboutToShow);
    return AddAction(panel, action, 0, Qt::ToolButtonTextBesideIcon, menu, QToolButton::MenuButtonPopup);
}

QCheckBox* AddActionCheckBox(TRibbonPanel* panel, const QByteArray& key, bool withIcon)
{
    return RibbonControlsAddCommandButton<QCheckBox>(panel, key, withIcon);
}

QRadioButton* AddActionRadioButton(TRibbonPanel* panel, const QByteArray& key, bool withIcon)
{
    return RibbonControlsAddCommandButton<QRadioButton>(panel, key, withIcon);
}

QAction* AddActionKeyAlternatives(TRibbonPanel* panel, TActionRegistry* registry, const QByteArray& key,
                                  const QList<QByteArray>& alternatives)
{
    Q_ASSERT(!alternatives.isEmpty());
    auto* menu = new TMenu(TMenu::PopupMenu, panel);
    QAction* button = AddActionKeyWithMenu(panel, key.constData(), 1, Qt::ToolButtonTextUnderIcon, menu,
                                           QToolButton::MenuButtonPopup);
    if (button == nullptr || alternatives.isEmpty()) {
        delete menu;
        return button;
    }
    button->setProperty("_cm_ActionKey", alternatives.first());
    for (const QByteArray& alternative : alternatives) {
        QAction* choice = registry != nullptr ? registry->action(alternative) : nullptr;
        if (choice == nullptr)
            continue;
        menu->addAction(choice);
        choice->setIcon(panel->themedIcon(choice->icon()));
        QObject::connect(choice, &QAction::changed, button, [button, choice, alternative] {
            if (button->property("_cm_ActionKey").toByteArray() == alternative)
                CopyActionAppearance(choice, button);
        });
        // Chosen by the user, not run by the registry on the button's behalf.
        QObject::connect(choice, &QAction::triggered, button, [button, choice, alternative, registry, panel] {
            if (!RibbonControlsRegistryIdle(registry) || button->property("_cm_ActionKey").toByteArray() == alternative)
                return;
            button->setProperty("_cm_ActionKey", alternative);
            CopyActionAppearance(choice, button);
            panel->invalidateWidths();
        });
    }
    if (auto* command = qobject_cast<TAction*>(button)) {
        QObject::connect(command, &TAction::signalUpdatedProperty, button, [button, menu, panel](QByteArray name) {
            if (name != "_cm_ActionKey")
                return;
            const QByteArray chosen = button->property("_cm_ActionKey").toByteArray();
            for (QAction* entry : menu->actions()) {
                if (RibbonControlsCommandKey(entry) == chosen) {
                    CopyActionAppearance(entry, button);
                    panel->invalidateWidths();
                    return;
                }
            }
        });
    }
    return button;
}

QWidgetAction* AddWidget(TRibbonPanel* panel, QWidget* widget)
{
    auto* action = new QWidgetAction(panel);
    RibbonControlsPrepareWidget(action, widget);
    action->setIcon(panel->themedIcon(action->icon()));
    panel->addAction(action);
    return action;
}

QRadioButton* AddRadioButton(TRibbonPanel* panel, const QString& text, const QIcon& icon, QWidgetAction** outAction)
{
    auto* button = new QRadioButton(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(panel->themedIcon(icon));
    QWidgetAction* action = AddWidget(panel, button);
    if (outAction != nullptr)
        *outAction = action;
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

QWidgetAction* AddCaptionedWidget(TRibbonPanel* panel, const QIcon& icon, const QString& text,
                                  bool alternativePlacement, QWidget* widget)
{
    auto* action = new QWidgetAction(panel);
    const QIcon themed = panel->themedIcon(icon);
    action->setIcon(themed);
    action->setText(text);
    QWidget* shown = widget;
    // A colour button shows its own caption.
    if (!widget->inherits("TPopupColorButton")) {
        auto* wrapper = new TWidgetWithCaption(nullptr, widget);
        wrapper->setCaption(themed, text, alternativePlacement ? 7 : 4);
        wrapper->setFlag(alternativePlacement);
        shown = wrapper;
    }
    RibbonControlsPrepareWidget(action, shown);
    panel->addAction(action);
    return action;
}

QAction* AddIconAction(TRibbonPanel* panel, const QIcon& icon, const QString& text, Qt::ToolButtonStyle style,
                       QMenu* menu, QToolButton::ToolButtonPopupMode mode)
{
    QAction* action = nullptr;
    bool created = false;
    if (mode == QToolButton::InstantPopup && menu != nullptr) {
        action = menu->menuAction();
        action->setIcon(panel->themedIcon(icon));
        menu->setTitle(text);
    } else {
        action = new QAction(icon, text, panel);
        created = true;
    }
    panel->addAction(action);
    QToolButton* button = RibbonControlsButtonOf(panel, action);
    if (button == nullptr)
        return action;
    if (!icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
        if (!sizes.isEmpty())
            button->setIconSize(sizes.first());
    }
    button->setToolButtonStyle(style);
    if (menu != nullptr) {
        button->setPopupMode(mode);
        if (created)
            button->setMenu(menu);
    }
    return action;
}

QMenu* AddMenuButton(TRibbonPanel* panel, const QIcon& icon, const QString& title, Qt::ToolButtonStyle style)
{
    auto* menu = new TMenu(TMenu::PopupMenu, panel);
    menu->setTitle(title);
    menu->menuAction()->setIcon(panel->themedIcon(icon));
    panel->addAction(menu->menuAction());
    if (QToolButton* button = RibbonControlsButtonOf(panel, menu->menuAction())) {
        if (!icon.isNull()) {
            const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
            if (!sizes.isEmpty())
                button->setIconSize(sizes.first());
        }
        button->setToolButtonStyle(style);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    return menu;
}

QAction* AddSeparator(TRibbonPanel* panel)
{
    auto* separator = new QAction(panel);
    separator->setSeparator(true);
    panel->addAction(separator);
    return separator;
}

// --- the preset menu, rebuilt each time it opens ---

void TRibbonPanel::_PresetMenuAboutToShow()
{
    auto* menu = qobject_cast<TMenu*>(sender());
    if (menu == nullptr)
        return;
    const QByteArray key = menu->property("_cm_ActionKey").toByteArray();
    QByteArray explicitKey = GetExplicitPresetCommand(key);
    if (explicitKey.isEmpty())
        explicitKey = key;
    std::unique_ptr<APreset> preset(CreatePresetForCommand(explicitKey));
    menu->clear();
    if (preset == nullptr)
        return;
    const TPresetList projectPresets = preset->listPresets(1);
    const TPresetList globalPresets = preset->listPresets(0);
    const qsizetype count = projectPresets.first.size() + globalPresets.first.size();
    // Without a factory root the folder would be the empty path, which QDir
    // takes for the current folder.
    const QString factoryRoot = preset->factoryRoot();
    const bool hasFactoryFolder = !factoryRoot.isEmpty() && QDir(preset->factoryFolder()).exists();
    if (count == 0 && !hasFactoryFolder)
        return;

    QMenu* factoryMenu = menu;
    QAction* factoryEntry = nullptr;
    if (count > 0)
        factoryMenu = menu->addSubMenu(GetNamedIconFromString(QStringLiteral("preset_factory 16")),
                                       tr("Factory Presets"), &factoryEntry);
    else
        menu->addSection(QCoreApplication::translate("TRibbonPanel", "Factory Presets"));
    // An empty custom root would list the user's own folder as factory presets.
    TPresetList factoryPresets;
    if (hasFactoryFolder) {
        const QString ownRoot = preset->customRoot();
        preset->setCustomRoot(factoryRoot);
        factoryPresets = FillPresetMenu(*preset, factoryMenu, kFactoryPresetMenuBase, true);
        preset->setCustomRoot(ownRoot);
    }
    if (factoryMenu != menu && factoryPresets.first.isEmpty()) {
        menu->removeAction(factoryEntry);
        delete factoryMenu;
    }
    // Project presets first, with their icon, then the global ones.
    if (count > 0)
        FillPresetMenu(*preset, menu, 0, false);
}
