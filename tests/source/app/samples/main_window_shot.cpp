// In the checks program: when KZ_MAIN_WINDOW_SHOT names a folder, the run
// knows one more file type ("ShotCheck", "*.kzshot", shown in a plain
// document view), records the files that reach the open request and opens
// them as the program does; once the main window shows the opened file in
// a file tab it writes the window's picture, title and file tabs there and
// exits through the window's own command. Without the variable nothing
// happens.

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace {

constexpr int kGiveUpMs = 20000;

class TShotCheckType final : public TMetaDocument
{
public:
    TShotCheckType()
        : TMetaDocument("ShotCheck", 0x100, "150")
    {
        m_displayName = QStringLiteral("Shot Check");
        m_openFilterText = QStringLiteral("{kzshot}Shot Check File (*.kzshot)|*.kzshot|");
        m_defaultExtension = QStringLiteral("kzshot");
        m_flags |= EFlag::PrimaryFileType | EFlag::ProjectTracked;
    }

    TRetainPtr<TDocument> openDocument(QWidget*, const QString& path, const TDocMementoPtr&, bool, bool, bool,
                                       const TOpenContext&, bool*) override
    {
        return TRetainPtr<TDocument>(new TDocument(this, path));
    }
    IDocView* createView(QObject* parent, TDocument* document) override
    {
        return new TDocView(qobject_cast<QWidget*>(parent), document);
    }
};

// The file tabs of the edit area: "<tabs> <document path of the current view>" per group.
QStringList FileTabLines()
{
    QStringList lines;
    const TEditArea* area = TEditArea::existingInstance();
    const TDockSite* site = area ? area->ea_dockSite() : nullptr;
    if (!site || !site->dockSpace())
        return lines;
    for (auto* tabGroup : site->dockSpace()->tabGroups()) {
        const auto* group = dynamic_cast<const TFileItemTabbedArea*>(tabGroup);
        if (!group)
            continue;
        const TDocView* view = group->currentDocView();
        const TDocument* document = view ? view->document() : nullptr;
        lines.append(QStringLiteral("%1 %2").arg(group->count()).arg(document ? TPath::nativeText(document->filePath()) : QString()));
    }
    return lines;
}

bool FileTabShown()
{
    for (const QString& line : FileTabLines()) {
        if (!line.endsWith(u' '))
            return true;
    }
    return false;
}

QString ShotFolder()
{
    return qEnvironmentVariable("KZ_MAIN_WINDOW_SHOT");
}

void AppendLine(const QString& file, const QString& line)
{
    QFile out(QDir(ShotFolder()).filePath(file));
    if (out.open(QIODevice::Append | QIODevice::Text))
        out.write((line + u'\n').toUtf8());
}

void TakeShotWhenShown()
{
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock] {
        const TGuiApplication* application = TheGuiApplication();
        QWidget* window = application ? application->mainWindow() : nullptr;
        const bool opened = QFile::exists(QDir(ShotFolder()).filePath(QStringLiteral("opened.txt")));
        const bool ready = window && window->isVisible() && opened && FileTabShown();
        if (!ready && clock->elapsed() < kGiveUpMs)
            return;
        poll->stop();
        delete clock;
        if (window) {
            window->grab().save(QDir(ShotFolder()).filePath(QStringLiteral("main_window.png")), "PNG");
            AppendLine(QStringLiteral("title.txt"), window->windowTitle());
            for (const QString& line : FileTabLines())
                AppendLine(QStringLiteral("tabs.txt"), line);
            DelayedCall(window, "_ActExitApp", 0);
        } else {
            QCoreApplication::exit(3);
        }
    });
    poll->start(100);
}

void InstallMainWindowShot()
{
    if (ShotFolder().isEmpty())
        return;
    // The program's own open request follows the record; the type joins the
    // document manager, which exists by then.
    GuiHooks().openFiles = [open = GuiHooks().openFiles](const QStringList& paths) {
        static TShotCheckType type;
        for (const QString& path : paths)
            AppendLine(QStringLiteral("opened.txt"), path);
        if (open)
            open(paths);
    };
    // Once the event loop runs.
    QTimer::singleShot(0, QCoreApplication::instance(), &TakeShotWhenShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallMainWindowShot)
