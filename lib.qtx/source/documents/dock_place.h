#pragma once

// TDockPlace: where a new tab goes in a tab group of the docking engine:
// the group's area key, a tab index or one of the place codes below, and
// the content key of a reference tab. It lives here, with the document
// views that remember their place; the docking engine resolves it against
// its tab groups (dock_model.h).

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>

// Place codes (an int): 0 or more is a tab index.
constexpr int kPlaceSorted = -94; // keeps the tabs in the global content order
constexpr int kPlaceBefore = -95; // before the tab whose content key is the neighbour
constexpr int kPlaceAfter = -96;  // after the tab whose content key is the neighbour
constexpr int kPlaceEnd = -97;
constexpr int kPlaceStart = -98;
constexpr int kPlaceNoTab = -99;  // a document placement that chooses no tab; never resolved
constexpr int kPlaceUnset = -100; // nothing chosen

class TDockPlace
{
public:
    TDockPlace() = default;
    explicit TDockPlace(int code) : code(code) {}
    // Appends to the group with this key.
    explicit TDockPlace(const QByteArray& area) : area(area), code(kPlaceEnd) {}
    TDockPlace(const QByteArray& area, int code, const QByteArray& neighbour = {})
        : area(area), code(code), neighbour(neighbour)
    {
    }

    // A tab index; every negative value appends.
    void setTabIndex(int index) { code = index < 0 ? kPlaceEnd : index; }
    // Unset becomes "append".
    void normalize()
    {
        if (code == kPlaceUnset)
            code = kPlaceEnd;
    }

    // Unset is not; before and after need a neighbour; other negative
    // codes than the ones above are not.
    bool isValid() const;

    // The tab index for inserting the content into the group (any tab group
    // of the docking engine, which defines this); -1 appends. Unknown
    // negative codes, unset included, append: callers handle kPlaceNoTab
    // before they ask.
    template <typename TTabGroup, typename TContentIdentity>
    int resolve(const TTabGroup* group, const TContentIdentity& inserted) const;

    bool operator==(const TDockPlace& other) const
    {
        return code == other.code && area == other.area && neighbour == other.neighbour;
    }
    bool operator!=(const TDockPlace& other) const { return !(*this == other); }

    QByteArray area;
    int code = kPlaceUnset;
    QByteArray neighbour;
};
Q_DECLARE_METATYPE(TDockPlace)

// A view's index as a place code: any negative value becomes kPlaceEnd.
int NormalizePlaceIndex(int index);
