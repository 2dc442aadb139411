// The open file selector of the document manager: prepared from a type's
// filters, folders and flags, and storing the user's folder and filter back.

#include "lib.qtx/source/documents/doc_manager.h"

#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/templates.h"

#include <QtWidgets/QCompleter>

#include <optional>

namespace {

// More files than this open under the wait cursor.
constexpr qsizetype kFilesWithoutWaitCursor = 3;

// The selection prepared as both browse operations share it; the initial
// filter stays -1 when none is found.
TOpenSelection PrepareSelection(QWidget* window, TMetaDocument* type, const QString& caption, int selectionMode,
                                const char* suffixText, const QString* priorityFolder)
{
    TOpenSelection selection;
    selection.parent = window;
    selection.severalFiles = selectionMode == 1 && type->testFlag(TMetaDocument::EFlag::MultipleSelection);
    selection.icon = type->icon(nullptr);
    if (suffixText) {
        selection.filters = OpenFilterForSuffix(QString::fromUtf8(suffixText));
        selection.selectedFilter = selection.filters.count() > 0 ? 0 : -1;
    } else {
        selection.filters = type->openFilter();
        if (!type->lastUsedOpenFilter().isEmpty())
            selection.selectedFilter = selection.filters.indexOfKey(type->lastUsedOpenFilter());
    }
    if (selection.selectedFilter < 0 && type->testFlag(TMetaDocument::EFlag::DefaultOpenFilter))
        selection.selectedFilter = selection.filters.indexOfAllEntry();

    const bool priority = priorityFolder && !priorityFolder->isEmpty();
    selection.initialFolder = priority ? *priorityFolder : type->initialOpenFolder();
    qCInfo(LogPaths).noquote() << "Default path for file selector" << TPath::nativeText(selection.initialFolder)
                               << (priority ? "PriorityPath(YES)" : "PriorityPath(NO)");
    selection.caption = caption;
    return selection;
}

bool RunSelection(TOpenSelection& selection)
{
    const auto& run = DocumentUiHooks().runOpenSelector;
    return run && run(selection);
}

void StoreChoice(TMetaDocument* type, const TOpenSelection& selection, bool withFilter)
{
    type->updateOpenPathHistory(selection.chosenFolder);
    if (withFilter && selection.chosenFilter >= 0 && selection.chosenFilter < selection.filters.count())
        type->setLastUsedOpenFilter(selection.filters.keyAt(selection.chosenFilter));
}

} // namespace

TFileDialogFilter OpenFilterForSuffix(const QString& suffixText)
{
    QString suffix = suffixText;
    suffix.remove(u'*').remove(u'.').remove(u',').remove(u';');
    if (suffix.isEmpty())
        return TFileDialogFilter(QStringLiteral("*.*|*.*|"), QString(), QString(), false);
    return TFileDialogFilter(QStringLiteral("%1|*.%1|").arg(suffix), QString(), QString(), false);
}

QList<TRetainPtr<TDocument>> TDocManager::browseAndOpen(QWidget* window, TMetaDocument* type, const QString& caption,
                                                        bool noProjectInsertion, bool typeOption, int selectionMode,
                                                        const char* suffixText, const TOpenContext& context,
                                                        const QString* priorityFolder)
{
    if (!type)
        return {};
    TOpenSelection selection = PrepareSelection(window, type, caption, selectionMode, suffixText, priorityFolder);
    if (!suffixText)
        selection.defaultSuffix = type->defaultExtension();
    selection.selectorOption = 1;
    if (!RunSelection(selection))
        return {};
    StoreChoice(type, selection, !selection.chosenPaths.isEmpty());
    if (selection.chosenPaths.isEmpty())
        return {};
    std::optional<TScopedWaitCursor> waitCursor;
    if (selection.chosenPaths.size() > kFilesWithoutWaitCursor)
        waitCursor.emplace();
    return openFilesOfType(window, selection.chosenPaths, type, noProjectInsertion, typeOption, 1, context,
                           TDocViewPlacement::makeDefault());
}

bool TDocManager::browseForFiles(QWidget* window, TMetaDocument* type, const QString& caption, int selectionMode,
                                 QStringList& paths, int selectorOption, const char* suffixText,
                                 const QString* priorityFolder)
{
    if (!type)
        return false;
    TOpenSelection selection = PrepareSelection(window, type, caption, selectionMode, suffixText, priorityFolder);
    selection.selectorOption = selectorOption;
    if (!RunSelection(selection))
        return false;
    StoreChoice(type, selection, true);
    paths = selection.chosenPaths;
    return !paths.isEmpty();
}

QCompleter* TDocManager::createTemplateNameCompleter(const QByteArray& typeKey, QObject* parent)
{
    TMetaDocument* type = findMetaDocument(typeKey);
    if (!type)
        return nullptr;
    QStringList names;
    for (const QString& file : ListTemplateFiles(type))
        names.append(TPath::baseName(file));
    auto* completer = new QCompleter(names, parent);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    return completer;
}
