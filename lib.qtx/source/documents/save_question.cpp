#include "lib.qtx/source/documents/save_question.h"

#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/project/project_meta_document.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

namespace {

QString SaveAllText(const char* text)
{
    return QCoreApplication::translate("TSaveAllDialog", text);
}

QList<TDocument*> RawList(const QList<TRetainPtr<TDocument>>& documents)
{
    QList<TDocument*> raw;
    raw.reserve(documents.size());
    for (const TRetainPtr<TDocument>& document : documents)
        raw.append(document.get());
    return raw;
}

bool QuestionsSuppressed()
{
    const auto& suppressed = DocumentUiHooks().questionsSuppressed;
    return suppressed && suppressed();
}

// The question about the project alone; false when cancelled.
bool AskAboutTheProject(QWidget* window, const TCloseRequest& request)
{
    QString text;
    if (request.kind == TCloseRequest::kCloseProject)
        text = SaveAllText("The current project will be closed. Do you want to save it?");
    else if (request.isQuitting())
        text = SaveAllText("Do you want to save the <b>Project</b> before quitting $APP_NAME$?");
    else
        text = SaveAllText("Do you want to save the Project?");
    const int answer = AskWithButtons(text,
                                      {TMessageBoxButton(QMessageBox::Yes, SaveAllText("Save"), "save 16"),
                                       TMessageBoxButton(QMessageBox::No), TMessageBoxButton(QMessageBox::Cancel)},
                                      QMessageBox::Yes, {}, window);
    if (answer == QMessageBox::Yes) {
        if (TProject* project = GetProject())
            project->saveProject();
        return true;
    }
    return answer == QMessageBox::No;
}

} // namespace

bool AskSaveBeforeClosing(QWidget* window, const TCloseRequest& request)
{
    if (IsQuittingIrreversibly() || QuestionsSuppressed())
        return true;
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);

    const TDocumentUiHooks& hooks = DocumentUiHooks();
    TDocManager* manager = GetDocManager();
    const bool quitting = request.isQuitting();
    if (quitting) {
        if (hooks.mayQuit && !hooks.mayQuit())
            return false;
        if (manager)
            manager->rearmSaveQuestions();
    }
    if (request.fileGroup && manager && manager->isAnyDocumentBusy(request.fileGroup, true))
        return false;
    if (manager)
        manager->prepareAllForSaveAll();

    QList<TRetainPtr<TDocument>> candidates;
    if (request.documents) {
        for (TDocument* document : *request.documents) {
            if (document && document->doc_isModified())
                candidates.append(TRetainPtr<TDocument>(document));
        }
    } else if (manager) {
        candidates = manager->collectDocuments(nullptr, request.fileGroup, true, false, true, false, true, true, false);
    }
    candidates.removeIf(
        [&request](const TRetainPtr<TDocument>& document) { return document.get() == request.excludedDocument; });

    TRetainPtr<TDocument> pseudoProject;
    TProject* project = GetProject();
    if (ProjectsEnabled() && !request.leaveOutProject && request.fileGroup == nullptr && project
        && project->isProjectModified()) {
        pseudoProject = TRetainPtr<TDocument>(new TPseudoProject(project));
        candidates.prepend(pseudoProject);
    }

    if (pseudoProject && candidates.size() == 1) {
        if (!AskAboutTheProject(window, request))
            return false;
        candidates.clear();
    }

    bool answer = true;
    if (!candidates.isEmpty()) {
        // Runs driven by tests (their test paths are set) go through the list.
        const QString testPaths = hooks.testPathText ? hooks.testPathText() : QString();
        const QString question = candidates.size() == 1 ? candidates.first()->doc_closeQuestion(0) : QString();
        if (!quitting && request.kind != TCloseRequest::kSaveAll && testPaths.isEmpty() && !question.isEmpty()) {
            TPreferredAnswer remembered(2, QByteArrayLiteral("SaveFileBeforeClosing"), 0, 0);
            const QMessageBox::StandardButtons buttons =
                request.allowChoice ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                    : QMessageBox::Yes | QMessageBox::Cancel;
            const int choice = AskQuestion(question, buttons, QMessageBox::Yes, {}, window, {}, &remembered);
            if (choice == QMessageBox::Yes) {
                answer = TDocument::saveDocumentsInTypeOrder(window, RawList(candidates));
            } else if (choice == QMessageBox::No) {
                candidates.first()->setSaveQuestionEnabled(false);
                answer = true;
            } else {
                answer = false;
            }
        } else {
            bool discard = false;
            const bool accepted = !hooks.runSaveAllDialog
                                  || hooks.runSaveAllDialog(window, &candidates, request.kind, quitting,
                                                            request.allowChoice, request.title, request.titleSuffix,
                                                            &discard);
            if (!accepted)
                answer = false;
            else if (!discard)
                answer = TDocument::saveDocumentsInTypeOrder(window, RawList(candidates));
        }
    } else if (request.kind == TCloseRequest::kCloseMainWindow) {
        TPreferredAnswer remembered(0, QByteArrayLiteral("AutoQuitOnLastWindow"), 0, 0);
        answer = AskOkCancelWithOption(&remembered, SaveAllText("Are you sure you want to quit $APP_NAME$?"), 1);
    }

    if (answer && quitting) {
        if (hooks.reportUnexpectedErrors)
            hooks.reportUnexpectedErrors();
        if (TApplication* application = TheApplication())
            application->initiateIrreversibleQuitting();
    }
    return answer;
}
