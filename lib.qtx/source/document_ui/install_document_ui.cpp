#include "lib.qtx/source/document_ui/install_document_ui.h"

#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/dialogs/save_text_file.h"
#include "lib.qtx/source/document_ui/create_from_template_dialog.h"
#include "lib.qtx/source/document_ui/file_group_template_dialog.h"
#include "lib.qtx/source/document_ui/project_dialogs.h"
#include "lib.qtx/source/document_ui/project_files_dialog.h"
#include "lib.qtx/source/document_ui/recent_files_dialog.h"
#include "lib.qtx/source/document_ui/save_all_dialog.h"
#include "lib.qtx/source/document_ui/save_file_as_dialog.h"
#include "lib.qtx/source/document_ui/save_name_selection.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/templates.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "platform/files/reveal_in_file_manager.h"

namespace {

bool RunOpenSelector(TOpenSelection& selection)
{
    TFileSelector selector;
    selector.mode = TFileSelector::kOpenFile;
    selector.parent = selection.parent;
    selector.icon = selection.icon;
    selector.filters = selection.filters;
    selector.selectedFilter = selection.selectedFilter;
    if (selection.selectedFilter >= 0 && selection.selectedFilter < selection.filters.count())
        selector.selectedFilterKey = selection.filters.keyAt(selection.selectedFilter);
    selector.initialFolder = selection.initialFolder;
    selector.defaultSuffix = selection.defaultSuffix;
    selector.caption = selection.caption;
    selector.severalFiles = selection.severalFiles;
    selector.selectorOption = selection.selectorOption;
    if (!selector.Select(nullptr))
        return false;
    selection.chosenFolder = selector.chosenFolder;
    selection.chosenPaths = selector.chosenPaths;
    selection.chosenFilter = selector.chosenFilter;
    return true;
}

} // namespace

void InstallDocumentUi()
{
    TDocumentUiHooks& hooks = DocumentUiHooks();
    hooks.runSaveAllDialog = &RunSaveAllDialog;
    hooks.chooseTemplate = &ChooseTemplate;
    hooks.pickProjectFiles = &PickProjectFiles;
    hooks.pickRecentFiles = &ChooseRecentFiles;
    hooks.runOpenSelector = &RunOpenSelector;
    hooks.runFileGroupTemplateDialog = &RunFileGroupTemplateDialog;
    hooks.queryNewProject = &QueryProjectNameAndPath;
    // One way to reveal a file for every caller of the application hooks.
    TGuiHooks& gui = GuiHooks();
    if (!gui.revealInFileManager)
        gui.revealInFileManager = [](const QString& path) { (void)RevealInFileManager(path); };
    hooks.selectNameAndSave = &SelectNameAndSave;
    hooks.runSaveAsDialog = &RunDocumentSaveAsDialog;
    SetTextSaveAsRunner([](TFileSelector& selector, const QString& title, const QByteArray& suffix,
                           const char* configName) {
        return ShowSaveFileAsDialog(&selector, title, suffix, nullptr, false, {}, {}, configName, QString());
    });
}
