#pragma once

// A general window layout: which windows are open where. The main-window
// layer makes these (a layout preset); the start-up procedure keeps the one
// of the last run and applies it, the main window's close handling records
// the current one. Main thread only.

#include <QtCore/QString>

class QWidget;

class IWindowLayout
{
public:
    virtual ~IWindowLayout() = default;

    // The preset of that name (a path with the extension "dat"); false when
    // it cannot be read.
    virtual bool loadNamed(const QString& name) = 0;
    // The preset's own file; false when it cannot be read.
    virtual bool loadOwnFile() = 0;
    virtual bool saveOwnFile() = 0;
    // The windows recorded in the layout.
    virtual int entryCount() const = 0;
    // Takes the current layout of the main window.
    virtual void record(QWidget* mainWindow) = 0;
    // Restores each recorded window and shows the main window, maximised
    // when asked and not yet so.
    virtual void apply(bool maximize) = 0;
};
