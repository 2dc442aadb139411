#include "lib.qtx/source/mainwindow/main_workspace_menus.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/controllable_parameter.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "lib.qtx/source/mainwindow/ribbon_control.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <initializer_list>

namespace {

std::function<bool()> gMenusShortcutHintQuery;

// The format the supplier last took from a view, and what it answers
// before any view gave one.
struct TMenusTimeFormatState
{
    int flags = 0;
    TTimeFormatContext metrics{44100.0};
    bool taken = false;
};

TMenusTimeFormatState& MenusTimeFormat()
{
    static TMenusTimeFormatState state;
    return state;
}

bool MenusViewTimeFormat(int& flags, TTimeFormatContext& metrics)
{
    const IAudioViewControl* view = MainWorkspaceAudio().focusedViewOfCurrentObject();
    return view && view->timeFormat(flags, metrics);
}

// The popup menus for opening and creating files: built on first use,
// then reused.
TMenu* MenusFileMenu(TMainWorkspace* window, TMenu*& menu, const QString& title,
                     std::initializer_list<const char*> keys, bool withRecentFiles)
{
    if (menu)
        return menu;
    menu = new TMenu(TMenu::PopupMenu, window);
    menu->addSection(title);
    if (TActionRegistry* registry = window->actionRegistry()) {
        for (const char* key : keys) {
            if (TAction* action = registry->createAction(TActionKey(key)))
                menu->addAction(action);
        }
    }
    if (withRecentFiles) {
        TMenu* target = menu;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [window, target] {
            if (const auto& fill = MainWindowHooks().fillRecentFiles)
                fill(target, window->actionRegistry(), -1);
        });
    }
    return menu;
}

// The controller parameters: the target while a montage view is active, and
// the audio-file control's otherwise (null: nothing happens).
using TMenusValueTarget = void (IAudioViewControl::*)(double, int);

struct TMenusValueParameter
{
    const char* name;
    TMenusValueTarget montage;
    TMenusValueTarget wave;
    bool overview; // the audio-file overview control instead of the main one
};

constexpr TMenusValueParameter kMenusValueParameters[] = {
    {"ZoomTimeLine", &IAudioViewControl::zoomTimeLine, &IAudioViewControl::zoomTimeLine, false},
    {"ZoomTimeLine2", nullptr, &IAudioViewControl::zoomTimeLine, true},
    {"ScrollTime", &IAudioViewControl::scrollTime, &IAudioViewControl::scrollTime, false},
    {"ScrollTime2", nullptr, &IAudioViewControl::scrollTime, true},
    {"ScrollVert", nullptr, &IAudioViewControl::scrollVertically, false},
    {"ScrollVert2", nullptr, &IAudioViewControl::scrollVertically, true},
    {"ZoomLevel", &IAudioViewControl::zoomLevel, &IAudioViewControl::zoomLevel, false},
    {"ZoomLevel2", nullptr, &IAudioViewControl::zoomLevel, true},
    {"ScrollTracks", &IAudioViewControl::scrollTracks, nullptr, false},
};

struct TMenusTriggerParameter
{
    const char* name;
    int step;
};

constexpr TMenusTriggerParameter kMenusTriggerParameters[] = {
    {"SelectPrevTrack", -1},
    {"SelectNextTrack", +1},
};

// The view whose navigation history the workspace's integer hooks step
// through: the active montage view, else the audio-file main control.
IAudioViewControl* MenusNavigationTarget()
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    IAudioViewControl* montage = audio.activeMontageView();
    return montage ? montage : audio.activeWaveMainControl();
}

// Null stands for a separator.
constexpr const char* kMenusMarkerInsertKeys[] = {
    "ActInsertGenericMarker",
    nullptr,
    "ActInsertRegionStartMarker",
    "ActInsertRegionEndMarker",
    "ActInsertLoopStartMarker",
    "ActInsertLoopEndMarker",
    nullptr,
    "ActCreateGenericRegionFromSelection",
    "ActCreateLoopFromSelection",
};

} // namespace

// ---------------------------------------------------------------- pop-up menus

void TMainWorkspace::PopupMenuAt(const QPoint& globalPoint)
{
    MenusFileMenu(this, openFileMenu, QCoreApplication::translate("TMainWorkspace", "Open File"),
                  {"ActOpenWave", "ActOpenMontage", "ActOpenClipboardFiles"}, true)
        ->popup(globalPoint);
}

void TMainWorkspace::PopupAlternateMenuAt(const QPoint& globalPoint)
{
    MenusFileMenu(this, newFileMenu, QCoreApplication::translate("TMainWorkspace", "New File"),
                  {"ActNewWave", "ActNewMontage"}, false)
        ->popup(globalPoint);
}

TMenu* TMainWorkspace::openMenuOfDocumentKinds(QWidget* parent, const TOpenPathsCallback& callback)
{
    auto* menu = new TMenu(TMenu::PopupMenu, parent);
    TDocManager* manager = GetDocManager();
    if (!manager)
        return menu;
    for (const char* key : {"Wave", "AudioMontage"}) {
        TMetaDocument* type = manager->findMetaDocument(QByteArray(key));
        if (!type)
            continue;
        QAction* action = menu->addAction(type->icon(menu), type->displayName() + QStringLiteral("..."));
        const QByteArray kindKey(key);
        QObject::connect(action, &QAction::triggered, menu, [parent, type, kindKey, callback] {
            TDocManager* current = GetDocManager();
            QStringList paths;
            if (current && current->browseForFiles(parent, type, QCoreApplication::translate("UI", "Open"), 1, paths,
                                                   0, nullptr, nullptr)
                && callback)
                callback(paths, kindKey);
        });
    }
    return menu;
}

TMenu* CreateMarkerInsertMenu(QWidget* parent)
{
    auto* menu = new TMenu(TMenu::PopupMenu, parent);
    TMainWorkspace* window = TMainWorkspace::instance();
    TActionRegistry* registry = window ? window->actionRegistry() : nullptr;
    for (const char* key : kMenusMarkerInsertKeys) {
        if (!key) {
            menu->addSeparator();
        } else if (TAction* action = registry ? registry->createAction(TActionKey(key)) : nullptr) {
            menu->addAction(action);
        }
    }
    return menu;
}

void ShowMarkerInsertMenu(QPoint globalPos, int /*documentKind*/)
{
    TMainWorkspace* window = TMainWorkspace::instance();
    if (!window)
        return;
    // The chosen command may close the window that runs the menu.
    const QPointer<TMenu> menu(CreateMarkerInsertMenu(window));
    menu->exec(globalPos);
    delete menu.data();
}

// ---------------------------------------------------------------- the shortcut hint line

QLabel* ShortcutHintLabel()
{
    TMainWorkspace* window = TMainWorkspace::instance();
    TRibbonControl* ribbon = window && window->editArea ? window->editArea->m_ribbon : nullptr;
    if (!ribbon)
        return nullptr;
    static const QString kName = QStringLiteral("ShortcutHintLabel");
    auto* label = ribbon->findChild<QLabel*>(kName, Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(ribbon);
        label->setObjectName(kName);
        label->hide();
    }
    return label;
}

namespace {

void MenusSetShortcutHint(const QString& text)
{
    QLabel* label = ShortcutHintLabel();
    if (!label)
        return;
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
        // At the right end of the ribbon's tab row.
        const QWidget* ribbon = label->parentWidget();
        label->move(std::max(0, ribbon->width() - label->width() - 4), 0);
    }
    label->setVisible(!text.isEmpty());
}

} // namespace

void ShowShortcutHint(const QString& text)
{
    if (gMenusShortcutHintQuery && !gMenusShortcutHintQuery())
        return;
    MenusSetShortcutHint(text);
}

void ClearShortcutHint()
{
    MenusSetShortcutHint(QString());
}

void SetShortcutHintSettingQuery(std::function<bool()> query)
{
    gMenusShortcutHintQuery = std::move(query);
}

// ---------------------------------------------------------------- base operations

QObject* TMainWorkspace::AuxiliaryObject() const
{
    return editArea ? editArea->m_ribbon : nullptr;
}

void TMainWorkspace::wk_integerHook(int value)
{
    if (IAudioViewControl* view = MenusNavigationTarget())
        view->undoNavigation(actionRegistry(), value);
}

void TMainWorkspace::wk_secondIntegerHook(int value)
{
    if (IAudioViewControl* view = MenusNavigationTarget())
        view->redoNavigation(actionRegistry(), value);
}

void TMainWorkspace::wk_restoredGeneralLayout()
{
    TAppMainWindow::wk_restoredGeneralLayout();
    if (!focusedAfterRestore) {
        _SetBestFocus();
        focusedAfterRestore = true;
    }
    if (TActionRegistry* registry = actionRegistry())
        registry->updateAction("ActToggleFloatingMeters");
}

QList<TRetainPtr<TDocument>> TMainWorkspace::wk_openFiles(const TPathVector& paths, TMetaDocument* documentType,
                                                          bool userRequest)
{
    return TAppMainWindow::wk_openFiles(paths, documentType, userRequest);
}

QByteArray TMainWorkspace::hostTabGroupKey(TFileGroupId& group, bool inGroupSite, int documentKind, bool wider)
{
    if (!editArea)
        return {};
    const auto docType = static_cast<EDocType>(documentKind);
    if (inGroupSite) {
        TProject* project = GetProject();
        if (!project || !project->fileGroup(group))
            return {};
        return FindHostTabGroupKeyInDockSite(editArea->dockSiteOfFileGroup(group), docType, false);
    }
    // The group is written only with a key, so a failed search leaves the
    // caller's group alone.
    TFileGroupId found;
    for (const auto level : {EFileItemTabbedAreaAffinity::kExactMatch, EFileItemTabbedAreaAffinity::kSharedTypeMatch,
                             EFileItemTabbedAreaAffinity::kAnyTypeMatch}) {
        QByteArray key = editArea->FindHostTabGroupKeyAtLevel(docType, false, &found, level);
        if (!key.isEmpty()) {
            group = found;
            return key;
        }
    }
    if (wider) {
        QByteArray key =
            editArea->FindHostTabGroupKeyAtLevel(docType, true, &found, EFileItemTabbedAreaAffinity::kAnyTypeMatch);
        if (!key.isEmpty())
            group = found;
        return key;
    }
    return {};
}

IPrevNextTabBar* TMainWorkspace::currentFileTabGroup() const
{
    const IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (audio.activePluginWindowHasTabs())
        return audio.activePluginWindowTabBar();
    return TAppMainWindow::currentFileTabGroup();
}

// ---------------------------------------------------------------- slots of the file-tab areas and control windows

void TMainWorkspace::_RemoveTabGroup()
{
    TFileItemTabbedArea* area = nullptr;
    for (QObject* object = sender(); object && !area; object = object->parent())
        area = qobject_cast<TFileItemTabbedArea*>(object);
    if (!area || !editArea)
        return;
    if (TWindowManager* manager = GetWindowManager()) {
        TDockSite* site = nullptr;
        for (QWidget* widget = area->parentWidget(); widget && !site; widget = widget->parentWidget())
            site = qobject_cast<TDockSite*>(widget);
        manager->RestoreMaximizedInDockSite(site);
    }
    editArea->removeEmptyTabGroup(area);
}

void TMainWorkspace::_UpdatedControlWindowNames()
{
    TActionRegistry* registry = actionRegistry();
    TWindowManager* manager = GetWindowManager();
    if (!registry || !manager)
        return;
    const QStringList& names = manager->controlWindowNames();
    for (int index = 1; index <= 4; ++index) {
        if (TAction* action = registry->action(QByteArrayLiteral("ActControlWindow") + QByteArray::number(index)))
            action->setText(names.value(index - 1));
    }
}

// ---------------------------------------------------------------- controller parameters

void TMainWorkspace::setParameterValue(const TControllableParameter& parameter, double value, int mode)
{
    IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    for (const TMenusValueParameter& entry : kMenusValueParameters) {
        if (parameter.key() != entry.name)
            continue;
        if (IAudioViewControl* montage = audio.activeMontageView()) {
            if (entry.montage)
                (montage->*entry.montage)(value, mode);
            return;
        }
        IAudioViewControl* control = entry.overview ? audio.activeWaveOverviewControl() : audio.activeWaveMainControl();
        if (control && entry.wave)
            (control->*entry.wave)(value, mode);
        return;
    }
}

void TMainWorkspace::triggerParameter(const TControllableParameter& parameter)
{
    for (const TMenusTriggerParameter& entry : kMenusTriggerParameters) {
        if (parameter.key() != entry.name)
            continue;
        if (IAudioViewControl* montage = MainWorkspaceAudio().activeMontageView())
            montage->selectTrack(entry.step);
        return;
    }
}

// ---------------------------------------------------------------- time formats

int TMainWorkspace::timeFormatFlags(const QWidget* /*widget*/) const
{
    int flags = 0;
    TTimeFormatContext metrics(44100.0);
    return MenusViewTimeFormat(flags, metrics) ? flags : MenusTimeFormat().flags;
}

TTimeFormatContext TMainWorkspace::timeMetrics(const QWidget* /*widget*/) const
{
    int flags = 0;
    TTimeFormatContext metrics(44100.0);
    return MenusViewTimeFormat(flags, metrics) ? metrics : MenusTimeFormat().metrics;
}

bool TMainWorkspace::currentTimeFormat()
{
    int flags = 0;
    TTimeFormatContext metrics(44100.0);
    if (!MenusViewTimeFormat(flags, metrics))
        return false;
    TMenusTimeFormatState& state = MenusTimeFormat();
    const bool changed = !state.taken || state.flags != flags || !(state.metrics == metrics);
    state.flags = flags;
    state.metrics = metrics;
    state.taken = true;
    // The time boxes that follow the supplier take the new format.
    if (changed)
        emit notifier()->signalNewTimeFormat(flags, metrics);
    return true;
}

QString TMainWorkspace::lengthText(qint64 value)
{
    const IAudioViewControl* view = MainWorkspaceAudio().focusedViewOfCurrentObject();
    return view ? view->lengthText(value) : QString();
}

QString TMainWorkspace::positionText(qint64 position, bool addOffset)
{
    const IMainWorkspaceAudio& audio = MainWorkspaceAudio();
    if (const IAudioViewControl* wave = audio.activeWaveMainControl())
        return wave->positionText(position, addOffset);
    if (const IAudioViewControl* montage = audio.activeMontageView())
        return montage->positionText(position, addOffset);
    return {};
}

// ---------------------------------------------------------------- numeric-pad functors

std::function<void(int)> TMainWorkspace::getActivateFileTabFunctor()
{
    TMainWorkspace* window = this;
    return [window](int number) {
        QWidget* group = window->editArea ? window->editArea->ea_activeTabGroup() : nullptr;
        auto* area = qobject_cast<TFileItemTabbedArea*>(group);
        if (!area || area->count() == 0)
            return;
        area->setCurrentIndex(std::min(std::max(number, 0), area->count() - 1));
    };
}

std::function<void(int)> TMainWorkspace::getActivateRibbonTabFunctor()
{
    TMainWorkspace* window = this;
    return [window](int number) {
        if (number == 0) {
            if (QWidget* view = window->wk_backstageView())
                QMetaObject::invokeMethod(view, "_Toggle", Qt::DirectConnection);
            return;
        }
        if (TRibbonControl* ribbon = window->editArea ? window->editArea->m_ribbon : nullptr)
            ribbon->selectTabByIndex(number >= 1 && number <= 7 ? number - 1 : 0, true);
    };
}
