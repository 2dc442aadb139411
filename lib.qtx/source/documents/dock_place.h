#pragma once

// TDockPlace: where a document view sits or goes in the docking engine: the
// id of a tab area, an index in it and a second id. The index carries the
// special values below instead of a position.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>

#include <cstdint>

struct TDockPlace
{
    enum EIndex : int32_t {
        kUnset = -100,
        kNoPlace = -99,
        kSpecialA = -98,
        kResolvedDefault = -97,
        kNeedsAreaA = -96,
        kNeedsAreaB = -95,
        kSpecialB = -94,
    };

    QByteArray areaId;
    int32_t index = kUnset;
    QByteArray secondId;

    // -100 invalid; -98, -97 and -94 valid; -96 and -95 valid with an area
    // id; any other value valid when not negative.
    bool isValid() const;

    friend bool operator==(const TDockPlace& a, const TDockPlace& b)
    {
        return a.areaId == b.areaId && a.index == b.index && a.secondId == b.secondId;
    }
};
Q_DECLARE_METATYPE(TDockPlace)

// A view's index as a place index: any negative value becomes -97.
int32_t NormalizePlaceIndex(int32_t index);
