#include "lib.qtx/source/dialogs/preset_box.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/qdrawutil.h>

namespace {

QString BoxText(const char* text)
{
    return QCoreApplication::translate("TPresetBox", text);
}

TPresetBox::TMenuRunner& MenuRunner()
{
    static TPresetBox::TMenuRunner runner;
    return runner;
}

TPresetShortcutEditor& ShortcutEditor()
{
    static TPresetShortcutEditor editor;
    return editor;
}

bool PathExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(TPath(path).toSystemPath());
}

// The folder a "Load Preset..." started in last, per preset class.
QHash<QByteArray, QString>& RememberedLoadFolders()
{
    static QHash<QByteArray, QString> folders;
    return folders;
}

} // namespace

// What one opening of the menu works with.
struct TPresetBox::TMenuContext
{
    std::unique_ptr<QMenu> menu;
    TPresetList factoryList;
    TPresetList userList;
    FPresetLoadContexts loadContext = kLoadByUser;
    QList<QAction*> editActions;
    APreset* preset = nullptr;
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    QAction* saveAsDefault = nullptr;
    QAction* restore = nullptr;
    QAction* newEntry = nullptr;
    QAction* loadPreset = nullptr;
    QAction* chosen = nullptr;
    QAction* clear = nullptr;
    QAction* exploreGlobal = nullptr;
    QAction* exploreProject = nullptr;
    QAction* defineShortcut = nullptr;
};

TPresetBox::TPresetBox(QWidget* parent)
    : TLabelBox(parent)
{
    setToolTip(BoxText("Presets"));
    setWhatsThis(BoxText("Here you can save and restore settings.\n\nSee also <a href=\"preset_system.html\">Preset "
                         "System</a>"));
    setUp();
}

TPresetBox::~TPresetBox() = default;

void TPresetBox::SetMenuRunner(TMenuRunner runner)
{
    MenuRunner() = std::move(runner);
}

void TPresetBox::setUp()
{
    if (m_look == 1)
        applyDarkLook();
    else
        rightButton()->setIcon(NamedIcon(QStringLiteral("cabinet 16")));
    connect(this, SIGNAL(signalRightButtonPressed(const QRect&)), this, SLOT(_ShowPopup(const QRect&)));
}

void TPresetBox::applyDarkLook()
{
    QPalette palette = editor()->palette();
    const QColor bright = palette.color(QPalette::BrightText);
    palette.setColor(QPalette::WindowText, bright);
    palette.setColor(QPalette::Text, bright);
    editor()->setPalette(palette);
    rightButton()->setArrowType(Qt::DownArrow);
    QPalette buttonPalette = rightButton()->palette();
    buttonPalette.setColor(QPalette::ButtonText, bright);
    rightButton()->setPalette(buttonPalette);
}

void TPresetBox::setDarkLook()
{
    m_look = 1;
    applyDarkLook();
}

// ---- Binding.

void TPresetBox::setPreset(QWidget* ownerWindow, APreset* preset)
{
    m_ownerWindow = ownerWindow;
    m_preset = preset;
    m_rootPath = preset ? preset->presetRoot(0) : QString();
    setShownRoot(m_rootPath);
}

void TPresetBox::setPresetFactory(QWidget* ownerWindow, TPresetFactory factory)
{
    m_ownerWindow = ownerWindow;
    m_presetFactory = std::move(factory);
    m_preset = nullptr;
    const APreset* preset = m_presetFactory ? m_presetFactory(TPath()) : nullptr;
    m_rootPath = preset ? preset->presetRoot(0) : QString();
    setShownRoot(m_rootPath);
}

void TPresetBox::setRootPath(const QString& path)
{
    m_rootPath = path;
    setShownRoot(path);
}

void TPresetBox::setShownRoot(const QString& path)
{
    if (path.compare(m_shownRoot, Qt::CaseInsensitive) == 0)
        return;
    m_shownRoot = path;
    emit signalUpdatedRootPath(TPath::nativeText(path));
}

APreset* TPresetBox::currentPreset(const TPath& path) const
{
    if (m_presetFactory) {
        if (APreset* preset = m_presetFactory(path))
            return preset;
    }
    return m_preset;
}

void TPresetBox::setShortcutInfo(const TPresetCommandBinding& information)
{
    if (DialogLayerState().presetShortcuts)
        m_shortcutInfo = information;
}

void TPresetBox::addEditEntry(TEditCallback callback, const QIcon& icon)
{
    m_editEntries.push_back(
        {std::move(callback), BoxText("Edit..."), icon.isNull() ? NamedIcon(QStringLiteral("options 16")) : icon, false});
}

void ConnectPresetBox(TPresetBox* box, TDialogBase* dialog, APreset* preset, bool bindDialog)
{
    if (bindDialog && dialog)
        dialog->bindPreset(box, preset);
    box->setPreset(dialog ? dialog->dialog()->window() : nullptr, preset);
}

void ConnectPresetBoxWithFactory(TPresetBox* box, TDialogBase* dialog, TPresetBox::TPresetFactory factory)
{
    if (dialog) {
        TPresetBox::TPresetFactory copy = factory;
        dialog->bindPresetBox(box, [copy] { return copy(TPath()); });
    }
    box->setPresetFactory(dialog ? dialog->dialog()->window() : nullptr, std::move(factory));
}

// ---- Look and keys.

QSize TPresetBox::sizeHint() const
{
    QSize hint = TLabelBox::sizeHint();
    hint.setWidth(std::max(hint.width(), m_minimumWidth));
    return hint;
}

void TPresetBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down) {
        event->accept();
        _ShowPopup(QRect());
        return;
    }
    TLabelBox::keyPressEvent(event);
}

void TPresetBox::paintEvent(QPaintEvent* event)
{
    if (m_look != 1) {
        TLabelBox::paintEvent(event);
        return;
    }
    const QPixmap background = StyleImage(QStringLiteral("controls/label/background_dark"));
    if (background.isNull())
        return;
    QPainter painter(this);
    qDrawBorderPixmap(&painter, rect(), QMargins(2, 3, 2, 3), background);
}

void TPresetBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange && m_look == 1)
        applyDarkLook();
    TLabelBox::changeEvent(event);
}

// ---- The menu.

TDialogBase* TPresetBox::ownerDialog() const
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return nullptr;
    if (auto* dialog = dynamic_cast<TDialogBase*>(window))
        return dialog;
    if (auto* proxy = window->findChild<TDialogProxy*>(QString(), Qt::FindDirectChildrenOnly))
        return proxy->base();
    return nullptr;
}

bool TPresetBox::onlyFactoryDefault(const APreset& preset) const
{
    const QString folder = TPath(preset.factoryFolder()).toSystemPath();
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QString only;
    int count = 0;
    while (files.hasNext() && count < 2) {
        only = files.next();
        ++count;
    }
    return count == 1
        && only.compare(TPath(preset.factoryDefaultPath()).toSystemPath(), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TPresetBox::TMenuContext> TPresetBox::buildMenu()
{
    auto context = std::make_unique<TMenuContext>();
    context->menu = std::make_unique<QMenu>(this);
    QMenu* menu = context->menu.get();
    if (TDialogBase* dialog = ownerDialog()) {
        dialog->updatePreset();
        context->loadContext = dialog->valueHook(kLoadByUser);
    }
    APreset* preset = currentPreset(TPath());
    if (!preset)
        return nullptr;
    context->preset = preset;

    const auto addEntry = [](QMenu* target, const char* icon, const QString& text) {
        return target->addAction(icon ? NamedIcon(QString::fromLatin1(icon)) : QIcon(), text);
    };

    bool canShowMoreMenu = true;
    emit signalStartMenuOpportunity(menu, &canShowMoreMenu);
    bool listedFactory = false;
    if (canShowMoreMenu) {
        for (const TEditEntry& entry : m_editEntries) {
            QAction* action = menu->addAction(entry.icon, entry.text);
            context->editActions.append(action);
            if (entry.isDefault)
                menu->setDefaultAction(action);
        }
        if (m_clearCallback)
            context->clear = addEntry(menu, "delete 16", BoxText("Clear"));
        if (!m_editEntries.empty() || m_clearCallback)
            menu->addSeparator();

        if (!m_readPresetOnly) {
            if (m_canSave) {
                context->save = addEntry(menu, "save 16", BoxText("Save"));
                const bool changed = preset->ap_isModified(nullptr) || preset->ap_isSavableUnchanged();
                context->save->setEnabled(!preset->isFactoryFile() && changed);
            }
            context->saveAs = addEntry(menu, "save_as 16", BoxText("Save As..."));
            if (m_canSaveAsDefault) {
                const TStandardCursors* cursors = StandardCursors();
                context->saveAsDefault =
                    menu->addAction(cursors ? cursors->favourite : QIcon(), BoxText("Save as Default"));
            }
            emit signalAddMenuOpportunity(menu, kAfterSaveEntries);
            menu->addSeparator();
        }

        if (m_canExplorePreset) {
            if (preset->presetRoot(1).isEmpty()) {
                context->exploreGlobal = addEntry(menu, "explore 16", BoxText("Organize Presets..."));
            } else {
                QMenu* organise = menu->addMenu(NamedIcon(QStringLiteral("explore 16")), BoxText("Organize Presets"));
                context->exploreGlobal = organise->addAction(BoxText("Global Presets..."));
                context->exploreProject = organise->addAction(BoxText("Project Presets..."));
            }
        }

        const bool onlyDefault = onlyFactoryDefault(*preset);
        const bool factoryFolderExists = QFileInfo(TPath(preset->factoryFolder()).toSystemPath()).isDir();
        if (!m_readPresetOnly) {
            if (m_canRestoreFactorySettings && (!factoryFolderExists || onlyDefault))
                context->restore = addEntry(menu, "reset 16", BoxText("Restore Factory Default Settings"));
            if (m_canNewItem)
                context->newEntry = addEntry(menu, "new 16", BoxText("New"));
        }
        if (m_quickPresetNames) {
            QMenu* buttons = menu->addMenu(BoxText("Assign to Preset Button"));
            for (int n = 0; n < 5; ++n)
                addEntry(buttons, "save 16", QStringLiteral("#%1").arg(n + 1))->setProperty("_cm_QuickPreset", n);
        }
        if (!m_shortcutInfo.commandKey.isEmpty())
            context->defineShortcut = addEntry(menu, "shortcut 16", BoxText("Define Shortcut for Current Preset..."));
        if (m_canOpenExplicitly) {
            context->loadPreset = addEntry(menu, "open 16", BoxText("Load Preset..."));
            emit signalAddMenuOpportunity(menu, kAfterLoadPreset);
        }
        emit signalAddMenuOpportunity(menu, kAfterFileEntries);
        menu->addSeparator();

        if (m_tempPresetsAllowed) {
            preset->addTempStoreMenus(menu);
            // The box runs the stores itself once the menu has closed.
            for (QAction* action : menu->findChildren<QAction*>()) {
                if (action->property("_cm_StoreTemp").isValid())
                    disconnect(action, &QAction::triggered, nullptr, nullptr);
            }
        }
        emit signalAddMenuOpportunity(menu, kAfterTempStores);

        if (m_showFactoryPresets && !onlyDefault && factoryFolderExists) {
            QMenu* factory =
                menu->addMenu(NamedIcon(QStringLiteral("preset_factory 16")), BoxText("Factory Presets"));
            if (m_canRestoreFactorySettings && !context->restore)
                context->restore = addEntry(factory, "reset 16", BoxText("Default"));
            emit signalAddMenuOpportunity(factory, kInsideFactoryPresets);
            const QString customRoot = preset->customRoot();
            preset->setCustomRoot(preset->factoryRoot());
            context->factoryList = FillPresetMenu(*preset, factory, kFactoryPresetMenuBase, true);
            preset->setCustomRoot(customRoot);
            listedFactory = !context->factoryList.first.isEmpty();
            if (!listedFactory) {
                if (context->restore && context->restore->parent() == factory)
                    context->restore = nullptr;
                menu->removeAction(factory->menuAction());
                delete factory;
            }
        }
        emit signalAddMenuOpportunity(menu, kBeforeStoredPresets);
        context->userList = FillPresetMenu(*preset, menu, 0, false);
    }

    if (!listedFactory) {
        int plain = 0;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->menu())
                ++plain;
        }
        if (plain == 1 && !context->editActions.isEmpty())
            context->chosen = context->editActions.first();
    }
    if (m_showMenuTitle && menu->title().isEmpty())
        menu->setTitle(BoxText("Presets"));
    return context;
}

void TPresetBox::_ShowPopup(const QRect& rectButtonGlobal)
{
    std::unique_ptr<TMenuContext> context = buildMenu();
    if (!context)
        return;
    m_lastPopupRect = rectButtonGlobal;
    const QPoint position = rectButtonGlobal.isNull() ? mapToGlobal(QPoint(0, height()))
                                                      : QPoint(rectButtonGlobal.left(), rectButtonGlobal.bottom() + 1);
    if (!context->chosen) {
        const QPointer<TPresetBox> alive(this);
        QAction* chosen = MenuRunner() ? MenuRunner()(context->menu.get(), position) : context->menu->exec(position);
        if (!alive)
            return;
        context->chosen = chosen;
    }
    runChoice(*context);
}

void TPresetBox::_ShowPopup(const QPoint& position)
{
    _ShowPopup(QRect(position, position));
}

void TPresetBox::_ShowPopup()
{
    if (!m_lastPopupRect.isValid())
        m_lastPopupRect = QRect(QCursor::pos(), QSize(10, 10));
    _ShowPopup(m_lastPopupRect);
}

void TPresetBox::runChoice(TMenuContext& context)
{
    QAction* chosen = context.chosen;
    APreset* preset = context.preset;
    if (!chosen || !preset)
        return;
    const FPresetLoadContexts loadContext = context.loadContext;

    if (const qsizetype index = context.editActions.indexOf(chosen); index >= 0) {
        if (m_editEntries[size_t(index)].callback(int(index)))
            emit signalPresetHasBeenEdited();
        preset->updateTitle(true);
        updateTitle(false);
    } else if (chosen == context.save) {
        save();
    } else if (chosen == context.saveAs) {
        saveAs();
    } else if (chosen == context.clear) {
        m_clearCallback();
        preset->updateTitle(true);
        updateTitle(false);
    } else if (chosen == context.restore) {
        restoreDefaults(preset, loadContext);
    } else if (chosen == context.saveAsDefault) {
        if (preset->saveAsDefault(this)) {
            emit signalSavedDefaultPreset();
            refreshTitle();
        }
    } else if (chosen == context.exploreGlobal) {
        ExplorePresets(preset->presetRoot(0));
    } else if (chosen == context.exploreProject) {
        ExplorePresets(preset->presetRoot(1));
    } else if (chosen == context.loadPreset) {
        TFileSelector selector;
        selector.mode = TFileSelector::kOpenFile;
        selector.parent = window();
        selector.filters = TFileDialogFilter(BoxText("Presets (*.dat)|*.dat"), QString(), QString(), false);
        selector.defaultSuffix = QStringLiteral("dat");
        const QByteArray key = "Preset-" + preset->classKey();
        const QString remembered = RememberedLoadFolders().value(key);
        selector.initialFolder = remembered.isEmpty() ? preset->presetRoot(0) : remembered;
        if (selector.Select(nullptr) && !selector.chosenPaths.isEmpty()) {
            RememberedLoadFolders().insert(key, selector.chosenFolder);
            loadPresetFile(selector.chosenPaths.first(), true, kPresetFile, loadContext);
        }
    } else if (chosen == context.newEntry) {
        // Only a titled preset with changes is kept first; an untitled one
        // would open Save As on every "New".
        if (m_autoSaveOnNewLoad && preset->ap_isModified(nullptr) && !preset->ap_title().isEmpty())
            save();
        preset->ap_dropReference();
        m_titleHandled = false;
        emit signalLoadedPreset(kPresetNew, loadContext);
        if (!m_titleHandled)
            updateTitle(true);
    } else if (chosen == context.defineShortcut) {
        defineShortcut();
    } else if (const QVariant quick = chosen->property("_cm_QuickPreset"); quick.isValid()) {
        if (!preset->filePath().isEmpty()) {
            save();
            m_quickPresetNames[std::clamp(quick.toInt(), 0, 4)] = preset->ap_title();
        } else {
            ShowCriticalMessage(BoxText("The current preset does not have a name. Please save the preset before "
                                        "assigning it to a button."));
        }
    } else if (const QVariant store = chosen->property("_cm_StoreTemp"); store.isValid()) {
        if (preset->ap_save(this, preset->tempStorePath(store.toInt()), kLoadByUser, false, nullptr))
            updateTitle(true);
    } else if (chosen->property("specialAction").isValid()) {
        // its owner handles it
    } else if (const QVariant restore = chosen->property("_cm_RestoreTemp"); restore.isValid()) {
        loadPresetFile(preset->tempStorePath(restore.toInt()), false, kPresetTempStore, loadContext);
    } else if (const QVariant id = chosen->property("_cm_MenuItemId"); id.isValid()) {
        if (id.toInt() < kOwnerMenuBase) {
            ETypePreset type = kPresetFile;
            const QString path = preset->presetPathOfMenuId(context.userList, context.factoryList, id.toInt(), &type);
            loadPresetFile(path, true, type, loadContext);
        } else {
            emit signalSelectedForeignPreset2(id.toInt(), chosen);
        }
    } else {
        loadPresetFile(QString(), true, kPresetFile, loadContext);
    }
}

// ---- Loading and saving.

bool TPresetBox::loadPresetFile(const QString& path, bool refreshTitle, ETypePreset type, FPresetLoadContexts context)
{
    if (!PathExists(path))
        return false;
    if (m_autoSaveOnNewLoad) {
        if (APreset* current = currentPreset(TPath()); current && current->ap_isModified(nullptr))
            save();
    }
    bool cancel = false;
    emit signalAboutToLoadPreset(type, context, TPath(path), &cancel);
    if (cancel)
        return false;
    const TDialogBase* dialog = ownerDialog();
    const EDefaultValues defaultKind = dialog ? const_cast<TDialogBase*>(dialog)->pointerHook() : kDefaultsFromDialog;
    APreset* preset = currentPreset(TPath(path));
    if (!preset)
        return false;
    preset->ap_dropReference();
    preset->ap_setDefaultValues(defaultKind, 0);
    const bool makeCurrent = refreshTitle && int(context) != 2;
    if (!preset->ap_load(path, makeCurrent, context, true)) {
        emit signalCancelledLoadPreset(type, context);
        return false;
    }
    m_titleHandled = false;
    emit signalLoadedPreset(type, context);
    if (m_titleHandled)
        return false;
    if (refreshTitle)
        updateTitle(false);
    return true;
}

bool TPresetBox::saveWith(bool confirmOverwrite, const QString& proposedName)
{
    APreset* preset = currentPreset(TPath());
    if (!preset)
        return false;
    TPresetSaveContext saveContext;
    saveContext.shortcut = m_shortcutInfo;
    saveContext.startFolder = preset->initialSaveFolder(m_rootPath);
    saveContext.confirmOverwrite = confirmOverwrite;
    QWidget* parent = m_ownerWindow ? m_ownerWindow : window();
    const bool saved = confirmOverwrite ? preset->saveAs(parent, saveContext, proposedName)
                                        : preset->saveOrSaveAs(parent, saveContext, proposedName);
    if (!saved)
        return false;
    updateTitle(false);
    if (saveContext.defineShortcutAfterwards)
        defineShortcut();
    emit signalSavedPreset();
    return true;
}

bool TPresetBox::save()
{
    emit signalAboutToSave();
    APreset* preset = currentPreset(TPath());
    if (!preset)
        return false;
    if (preset->isFactoryFile()) {
        if (preset->ap_isModified(nullptr))
            return saveAs();
        return true;
    }
    QString proposed = text();
    if (proposed == m_fixedTitle)
        proposed.clear();
    return saveWith(false, proposed);
}

bool TPresetBox::saveAs()
{
    QString proposed = text();
    if (proposed == m_fixedTitle)
        proposed.clear();
    emit signalAboutToSave();
    return saveWith(true, proposed);
}

void TPresetBox::newPreset()
{
    restoreDefaults(currentPreset(TPath()), kLoadByUser);
}

void TPresetBox::restoreDefaults(APreset* preset, FPresetLoadContexts context)
{
    if (!preset)
        return;
    EDefaultValues kind = kDefaultsFromPresetBox;
    if (!m_canSaveAsDefault) {
        TDialogBase* dialog = ownerDialog();
        kind = dialog ? dialog->pointerHook() : kDefaultsFromDialog;
    }
    preset->ap_dropReference();
    if (m_defaultValuesCallback)
        m_defaultValuesCallback(kind, preset);
    else
        preset->ap_setDefaultValues(kind, 0);
    m_titleHandled = false;
    emit signalLoadedPreset(kPresetFactory, context);
    if (!m_titleHandled)
        updateTitle(true);
}

void TPresetBox::clearPreset()
{
    if (APreset* preset = currentPreset(TPath()))
        preset->forgetFile();
    updateTitle(false);
}

void TPresetBox::presetApplied(APreset* preset, const QString& title, FPresetLoadContexts context)
{
    if (preset)
        emit signalUpdatePreset(*preset);
    m_titleHandled = false;
    emit signalLoadedPreset(kPresetFile, context);
    if (!m_titleHandled)
        setTitleText(title);
}

// ---- Titles.

void TPresetBox::setTitleText(const QString& text)
{
    const QString shown = m_fixedTitle.isEmpty() ? text : m_fixedTitle;
    setText(m_boldTitle ? HtmlBold(shown) : shown.toHtmlEscaped(), shown);
    emit signalUpdatedTitle();
}

void TPresetBox::updateTitle(bool recompute)
{
    APreset* preset = currentPreset(TPath());
    QString title;
    if (preset && preset->ap_hasTitle()) {
        if (recompute)
            preset->updateTitle(true);
        title = preset->ap_displayTitle(true);
    }
    setTitleText(title);
}

void TPresetBox::refreshTitle()
{
    APreset* preset = currentPreset(TPath());
    if (!preset || preset->filePath().isEmpty())
        updateTitle(true);
    else
        setTitleText(preset->ap_displayTitle(true));
}

// ---- Shortcuts.

void SetPresetShortcutEditor(TPresetShortcutEditor editor)
{
    ShortcutEditor() = std::move(editor);
}

bool TPresetBox::defineShortcut()
{
    APreset* preset = currentPreset(TPath());
    if (!preset || !PathExists(preset->filePath())) {
        ShowCriticalMessage(BoxText("You must load or save settings before you can define a shortcut."));
        return false;
    }
    if (preset->ap_isModified(nullptr))
        ShowWarningMessage(BoxText("The current settings have been modified but not saved. Please remember that "
                                   "the shortcut is associated with the saved version of the preset."));
    return DefinePresetShortcut(m_ownerWindow ? m_ownerWindow : window(), m_shortcutInfo, preset->relativeName());
}

bool DefinePresetShortcut(QWidget* parent, const TPresetCommandBinding& information, const QString& relativeName)
{
    TActionRegistry* registry = information.registry;
    if (!registry)
        return false;
    QString parameter = relativeName;
    parameter.replace(u'\\', u'/');
    bool existed = false;
    const TCustomActionRecord command =
        registry->createCustomAction(information.commandKey, 10, -1, QVariant(parameter), &existed, false);
    TPresetShortcutEdit edit;
    edit.parent = parent;
    edit.title = CustomActionDisplayName(command);
    edit.registry = registry;
    edit.key = command.key;
    edit.sections = information.options;
    edit.extra = (information.options & 0x10) ? 9 : 0;
    bool existingBindings = false;
    const int mask = ShortcutEditor() ? ShortcutEditor()(edit, &existingBindings) : 0;
    if (mask != 0) {
        SaveChangedShortcuts(mask);
        if (!information.registryName.isEmpty())
            CreateCustomActionInRegistries(information.registryName, command);
        registry->connectActions();
    } else if (existed || existingBindings) {
        registry->connectActions();
    } else {
        registry->removeCustomAction(command.key);
    }
    return true;
}
