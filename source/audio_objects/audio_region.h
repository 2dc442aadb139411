#pragma once

// TAudioRegion: a named stretch of one audio object (a CD title, a loop, a
// region, an exclusion, an error or a correction range between a pair of
// markers, or a range dragged out of an editor), the list of them collected
// from a marker sequence, and the "AudioRegion" drag-and-drop form.
// Main thread.
//
// The clipboard code of the application also has a region record under this
// name; ours lives in an inline namespace so the two never share symbols.

#include "source/audio_objects/audio_range.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class TAudioObject;
class TMarker;
class TMarkerSequence;

inline namespace audio_objects_regions {

// What a CD title's marker knows of its title: the title number and the
// values (CD-Text, codes) that naming and rendering of the title use.
struct TMarkerTitleInfo
{
    int32_t titleNumber = 0;
    QHash<QString, QString> values;
};

// The text variables of one collected title.
struct TAudioRegionTitleData
{
    QHash<QString, QString> values; // the title's values and its "name"
    int32_t index = 0; // among the collected titles, from 0
    int32_t count = 0; // titles collected
};

struct TAudioRegion
{
    TAudioRegion() = default;
    TAudioRegion(const QString& name, const TAudioRange& range, bool fullRange, int32_t kind);
    // Title data is copied deeply.
    TAudioRegion(const TAudioRegion& other);
    TAudioRegion& operator=(const TAudioRegion& other);
    TAudioRegion(TAudioRegion&&) noexcept = default;
    TAudioRegion& operator=(TAudioRegion&&) noexcept = default;
    ~TAudioRegion();

    QString name;
    // The marker type that opens the range (2 title, 6 loop, 8 exclusion,
    // 11 region, 13 error, 15 correction); 0 for a range not made from markers.
    int32_t kind = 0;
    TAudioRange range;
    std::unique_ptr<TAudioRegionTitleData> titleData; // titles only, may be null
    bool fullRange = false;
};

} // namespace audio_objects_regions

// The title info of a title marker, from the CD layer; none installed (or
// none returned): the marker carries no title info.
using TMarkerTitleInfoLookup =
    std::function<std::optional<TMarkerTitleInfo>(const TAudioObject* object, const TMarker& marker)>;
void SetMarkerTitleInfoLookup(TMarkerTitleInfoLookup lookup);

// One walk over the sequence; a region each time a range of a family in the
// kind mask (bit of the family's opening type) closes. A title number above
// 0 keeps only titles of that number.
QList<TAudioRegion> CollectMarkerRanges(const TMarkerSequence& markers, uint32_t kindMask, uint64_t channelMask,
                                        const TAudioObject* object, int32_t titleNumber);

// The region archive: XML, root "AudioRegion"; kind and title data stay out.
QByteArray WriteAudioRegionArchive(const TAudioRegion& region, const QString& filePath);
// False for bytes that are not a region archive.
[[nodiscard]] bool ReadAudioRegionArchive(const QByteArray& bytes, TAudioRegion& region, QString& filePath);

// The readers of the application's audio clipboard (the region archive and
// its text form); without them the archive is read here and no text counts.
struct TAudioRegionClipboardReaders
{
    std::function<bool(const QByteArray& bytes, TAudioRegion& region, QString& filePath)> readArchive;
    std::function<bool(const QString& text)> isRegionText;
    std::function<void(const QString& text, TAudioRegion& region, QString& filePath)> readText;
    // Whether the audio-file document type opens the file.
    std::function<bool(const QString& localFile)> acceptsFile;
};
void SetAudioRegionClipboardReaders(TAudioRegionClipboardReaders readers);

void PutAudioRegion(QMimeData* mimeData, const QString& filePath, const TAudioRegion& region);
bool HasAudioRegion(const QMimeData* mimeData);
// The "AudioRegion" format first, then a region text, then exactly one file
// URL of an audio file (the region stays as it was).
bool GetAudioRegion(const QMimeData* mimeData, TAudioRegion& region, QString& filePath, bool* foundFile);
