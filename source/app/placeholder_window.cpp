#include "source/app/placeholder_window.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

std::unique_ptr<QMainWindow> CreatePlaceholderMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setWindowTitle(QApplication::applicationName());
    window->resize(1024, 700);
    return window;
}
