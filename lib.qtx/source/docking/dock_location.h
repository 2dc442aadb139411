#pragma once

// Where a dockable (a panel or a whole tab group) goes: beside or into a
// dock area, to an auto-hide edge of the area's dock site, or floating at a
// screen position. Values travel through queued connections once
// RegisterDockLocationMetaTypes has run. Main thread only.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QMetaType>
#include <QtCore/QPoint>

class QWidget;
class TDockSpace;

// Sides and edges share one numbering with the edge tab bars.
enum EDockPosition : int {
    kDockPositionNone = -1,
    kDockLeft = 0,
    kDockRight = 1,
    kDockTop = 2,
    kDockBottom = 3,
    kDockIntoGroup = 4, // as a tab of the target tab group
};

class TDockLocation
{
public:
    // Floating nowhere: the user cancelled.
    TDockLocation() = default;
    // Beside the target (0 to 3) or into it (4); index is the new child's
    // place in the target's splitter, -1 unset. The tab goes to the end.
    TDockLocation(ADockArea* target, EDockPosition position, int index);
    // Hidden on the auto-hide edge side (0 to 3) of the target's dock site.
    TDockLocation(ADockArea* target, int side);
    // Into the target tab group at the place.
    TDockLocation(ADockArea* target, const TDockPlace& place);

    // The TDockSpace that the target is or lies in; null without a target.
    TDockSpace* dockSpace() const;
    // The same as a widget, for code that needs no more.
    QWidget* dockSpaceWidget() const;

    bool operator==(const TDockLocation& other) const;
    bool operator!=(const TDockLocation& other) const { return !(*this == other); }

    ADockArea* target = nullptr; // not owned
    EDockPosition position = kDockPositionNone;
    int index = -1;
    TDockPlace place;
    QPoint floatPosition; // global; (0, 0) is none
    bool slideOut = false;
};

Q_DECLARE_METATYPE(TDockLocation)
Q_DECLARE_METATYPE(EDockPosition)

// Under the names "TDockLocation" and "EDockPosition"; once is enough, more
// calls do nothing.
void RegisterDockLocationMetaTypes();
