#pragma once

#include <QtWidgets/QMainWindow>

#include <memory>

// The empty main window shown until the real main workspace exists. Like
// the main window it stands for, it ends the program through its exit
// command, also when the user closes it.
class TPlaceholderMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    TPlaceholderMainWindow();

public slots:
    void _ActExitApp();

protected:
    void closeEvent(QCloseEvent* event) override;
};

std::unique_ptr<QMainWindow> CreatePlaceholderMainWindow();
