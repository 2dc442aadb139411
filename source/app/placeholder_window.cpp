#include "source/app/placeholder_window.h"

#include "foundation/logging/log_categories.h"
#include "lib.qtx/source/application/application.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>

TPlaceholderMainWindow::TPlaceholderMainWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QApplication::applicationName());
    resize(1024, 700);
}

void TPlaceholderMainWindow::_ActExitApp()
{
    if (TApplication* application = TheApplication()) {
        qCInfo(LogQuitting) << "Exit requested";
        application->initiateIrreversibleQuitting();
    }
    QCoreApplication::quit();
}

void TPlaceholderMainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Quitting closes the windows itself.
    if (TApplication* application = TheApplication(); application && application->isQuitting())
        return;
    _ActExitApp();
}

std::unique_ptr<QMainWindow> CreatePlaceholderMainWindow()
{
    return std::make_unique<TPlaceholderMainWindow>();
}
