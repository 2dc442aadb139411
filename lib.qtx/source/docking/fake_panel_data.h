#pragma once

// What the starter of a panel drag hands to the docking controller: the
// preview that follows the cursor and where the drag began.

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

struct TFakePanelData
{
    QPixmap preview;
    QPoint offset;       // of the preview's top-left from the cursor
    QPoint startPoint;   // global
    QPointer<QWidget> sourceWidget; // hidden while docking
    bool distanceThreshold = true;  // a release near the start point cancels
};
