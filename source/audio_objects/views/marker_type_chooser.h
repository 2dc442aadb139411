#pragma once

// The shared pickers of marker types and regions, and adding a marker pair
// with the names of the ribbon's marker fields: the marker dialogs, the
// marker lists' filters and the render panel fill their combo boxes here.
// Main thread.

#include "source/audio_objects/audio_range.h"

#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

class QComboBox;
class QWidget;
class TAudioObject;
class TMenu;
struct TTimeFormat;
inline namespace audio_objects_regions {
struct TAudioRegion;
}

enum class EMarkerTypeComboOption : uint32_t {
    Nothing = 0x1,            // "Nothing" (-1) first
    AllTypes = 0x2,           // "All Marker Types" (-2)
    SeparateStartEnd = 0x4,   // start and end types apart, else one entry a family
    ShortFamilyLabels = 0x8,  // "Loops" in place of "Loop Markers (Start/End)"
    TitleSplice = 0x10,       // "Title Splice" in the family mode
};
Q_DECLARE_FLAGS(TMarkerTypeComboOptions, EMarkerTypeComboOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMarkerTypeComboOptions)

// Item data of the entries that are no type.
inline constexpr int32_t kMarkerTypeEntryNothing = -1;
inline constexpr int32_t kMarkerTypeEntryAll = -2;
// What showMarkerTypeMenu returns for "Delete".
inline constexpr int32_t kMarkerTypeMenuDelete = 31;

// The mask is cut to the default type mask first: only Generic, loops and
// regions are ever offered. The montage flag is kept for the callers.
void fillMarkerTypeCombo(QComboBox* combo, uint32_t typeMask, bool montage, TMarkerTypeComboOptions options);

// The entries of the marker type menu, each with "_cm_MarkerType".
void BuildMarkerTypeMenu(TMenu& menu);
// The chosen type, kMarkerTypeMenuDelete, or -1 when closed without a choice.
int32_t showMarkerTypeMenu(QWidget* parent, const QPoint& globalPosition);

// The document's named regions of the kinds of the mask (bit of the opening
// type); the index to select, or -1. Item data: the range as text
// (MarkerRegionRangeText); user role + 1: the opening marker type.
int32_t fillRegionCombo(QComboBox* combo, TAudioObject* object, const TTimeFormat& timeFormat,
                        uint32_t regionOptions, TAudioRange::TRange preferredRange, QList<TAudioRegion>* regions);
// "first:last" in frames, and back; nullopt for any other text.
QString MarkerRegionRangeText(TAudioRange::TRange range);
std::optional<TAudioRange::TRange> ParseMarkerRegionRangeText(const QString& text);

// The ribbon's marker name fields of a document kind (1 audio file,
// 2 montage). The ribbon installs the query; without it the names are empty.
struct TRibbonMarkerNameFields
{
    QString startName;
    QString endName;
    bool separateEndName = false;
};
using TRibbonMarkerNameFieldsQuery = std::optional<TRibbonMarkerNameFields> (*)(int32_t documentKind);
void SetRibbonMarkerNameFieldsQuery(TRibbonMarkerNameFieldsQuery query);

struct TMarkerNamePair
{
    QString startName;
    QString endName;
};
TMarkerNamePair markerNamePair(const TAudioObject& document, int32_t type);
// False when the document added nothing (no selection, no range type).
bool insertMarkerPairFromRibbon(TAudioObject& object, int32_t type);
