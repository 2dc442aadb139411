#include "lib.qtx/source/document_ui/install_document_ui.h"

#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/document_ui/create_from_template_dialog.h"
#include "lib.qtx/source/document_ui/project_files_dialog.h"
#include "lib.qtx/source/document_ui/save_all_dialog.h"
#include "lib.qtx/source/document_ui/save_name_selection.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/templates.h"

void InstallDocumentUi()
{
    TDocumentUiHooks& hooks = DocumentUiHooks();
    hooks.runSaveAllDialog = &RunSaveAllDialog;
    hooks.chooseTemplate = &ChooseTemplate;
    hooks.pickProjectFiles = &PickProjectFiles;
    hooks.selectNameAndSave = &SelectNameAndSave;
    if (!hooks.runSaveAsDialog) {
        hooks.runSaveAsDialog = [](TDocument*, TFileSelector* selector, const QByteArray&, const TSaveRequest&, bool,
                                   const TSaveOptionsPtr&, const char*) {
            return selector && TFileSelector::Select(*selector, nullptr);
        };
    }
}
