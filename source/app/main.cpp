#include "source/app/placeholder_window.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane Zentho"));
    auto window = CreatePlaceholderMainWindow();
    window->show();
    return app.exec();
}
