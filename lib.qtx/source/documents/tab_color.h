#pragma once

// The colour of a tab: a colour index and a colour. File items carry it for
// their document's tab; the docking engine paints it. Index 0 and an
// invalid colour mean no colour.

#include <QtGui/QColor>

struct TTabColor
{
    int colorIndex = 0;
    QColor color;

    bool operator==(const TTabColor& other) const
    {
        return colorIndex == other.colorIndex && color == other.color;
    }
};
