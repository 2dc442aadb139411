#pragma once

// Helpers of the widget layer's tests: a shown and active window on the
// offscreen platform with a widget under test and a second field that can
// take the focus away, and scoped widget-layer hooks that restore what was
// installed before.

#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

// A top-level window holding the widget and a plain line edit; shown and
// active, so that focus, wheel and keys behave as in the program.
class TActiveWindow
{
public:
    TActiveWindow()
    {
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(other);
    }

    template <typename T>
    T* add(T* widget)
    {
        layout->addWidget(widget);
        return widget;
    }

    bool show()
    {
        window->resize(320, 200);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowExposed(window.get()) && QTest::qWaitForWindowActive(window.get());
    }

    bool focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return widget->hasFocus();
    }

    bool focusOther() { return focus(other); }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
};

// Installs hooks for the test and puts the previous ones back at its end.
class TScopedWidgetHooks
{
public:
    TScopedWidgetHooks()
        : m_saved(WidgetUiHooks())
    {
    }
    ~TScopedWidgetHooks() { WidgetUiHooks() = m_saved; }
    TScopedWidgetHooks(const TScopedWidgetHooks&) = delete;
    TScopedWidgetHooks& operator=(const TScopedWidgetHooks&) = delete;

    TWidgetUiHooks* operator->() { return &WidgetUiHooks(); }

private:
    TWidgetUiHooks m_saved;
};

// The tests of the filter again, in a child of this program on another
// platform (an offscreen screens configuration, or xcb under xvfb-run).
// The child sees "KZ_WIDGETS_CHILD" set, so it runs the checks instead of
// starting a child of its own.
struct TChildRun
{
    bool started = false;
    int exitCode = -1;
    QString output;
    // Exactly one test ran and passed.
    bool passedOne() const
    {
        return started && exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test"))
               && !output.contains(QStringLiteral("SKIPPED"));
    }
};

inline bool IsWidgetsChildRun()
{
    return qEnvironmentVariableIsSet("KZ_WIDGETS_CHILD");
}

inline TChildRun RunSelfOnPlatform(const QString& platform, const QString& filter, bool underXvfb)
{
    TChildRun run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("KZ_WIDGETS_CHILD"), QStringLiteral("1"));
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments{QStringLiteral("--gtest_filter=") + filter};
    if (underXvfb) {
        arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                                program} + arguments;
        program = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    run.started = process.waitForStarted(10000) && process.waitForFinished(60000);
    run.output = QString::fromLocal8Bit(process.readAll());
    run.exitCode = process.exitCode();
    return run;
}
