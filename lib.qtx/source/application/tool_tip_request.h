#pragma once

// A request for a tool-tip popup: what to show, where and for how long.

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

struct TToolTipSpec
{
    int kind = 0;
    QPoint position;
    bool positionSet = false; // unset: the mouse cursor
    QString text;
    QString secondaryText;
    QPointer<QWidget> anchor;
    QRect anchorRect;
    int placement = 0;
    int style = 0;
    int showDelay = 0;   // ms; 0 shows at once
    int displayTime = 0; // ms
    int secondTime = 0;  // ms
    bool flag1 = false;
    bool flag2 = false;

    // Shows nothing unless the application accepts the tool-tip event it is
    // sent first. Main thread.
    void show();
};
