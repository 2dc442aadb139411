#pragma once

// The default name of every marker type, which the marker creation dialog
// suggests and the default-names dialog edits, and the settings group
// "MarkersUi" in which the names and the creation dialog's choices persist.
// The name table is process-wide, counted and copy-on-write: readers take
// a reference, a writer that finds it shared copies it first. Main thread.

#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;

class TDefaultMarkerNames final : public TRefCounted<TAtomicReferenceCounter>
{
public:
    // Empty when the type has no entry.
    QString name(int32_t type) const { return m_names.value(type); }
    void setName(int32_t type, const QString& name) { m_names.insert(type, name); }
    bool hasName(int32_t type) const { return m_names.contains(type); }

private:
    QHash<int32_t, QString> m_names;
};
using TDefaultMarkerNamesPtr = TRetainPtr<TDefaultMarkerNames>;

// The process-wide table; null until the settings were read or a table set.
TDefaultMarkerNamesPtr DefaultMarkerNames();
// Replaces the process-wide table (the old one is released).
void SetDefaultMarkerNames(TDefaultMarkerNamesPtr table);
// Makes the holder's table private: created when absent, copied when shared.
void DetachDefaultMarkerNames(TDefaultMarkerNamesPtr& holder);
// The process-wide entry of the type, or an empty text.
QString defaultMarkerName(int32_t type);

// The values of "MarkersUi" besides the names; the defaults stand for
// missing keys.
struct TMarkersUiSettings
{
    int32_t regionStart = 11;
    int32_t lastMarkerType = 0;
    bool setEndMarkerName = false;
    bool toggleStartEnd = true;
    bool autoMarkerName = false;
    bool exportMarkerName = true;
    bool exportMarkerPosition = true;
    bool exportRegionLength = true;
    bool exportMarkerType = true;
    bool exportMarkerComment = true;
};
TMarkersUiSettings& MarkersUiSettings();

// The group's section: the values, then "DefMarkerName2" indexed by type.
// Reading also gives the process-wide name table all seventeen entries.
void ReadMarkersUiSettings(TArchiveDeserializer& reader);
void WriteMarkersUiSettings(TArchiveSerializer& writer);
