#pragma once

// What the codec layer needs of the layers above it: the tag dialogs and
// summaries of the metadata layer, the text-variable expansion of the
// naming layer, and the loudness values of a rendering task. Their owners
// install them during start-up, before other threads read or write files;
// an entry left empty behaves as described beside it.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

class IFioOutputStream;
class TTagStringList;

// One row of a tag field table: key, type code, label. A key "-" is a
// separator; an empty key ends the table.
struct TTagFieldRow
{
    QByteArray key;
    QByteArray type;
    QByteArray label;

    bool operator==(const TTagFieldRow&) const = default;
};

struct TCodecHooks
{
    // The file tag editor over a field table and the current tags; true and
    // the edited tags when the user accepted. windowId is the parent window
    // (its audio-file-format dialog lends its text variables). Empty: tags
    // cannot be edited (the entry answers "cancelled").
    bool (*runTagDialog)(intptr_t windowId, const QList<TTagFieldRow>& fields, const TTagStringList& current,
                         TTagStringList& edited) = nullptr;
    // The colour of tag labels in summaries, as a colour name ("#rrggbb").
    // Empty: a mid grey.
    QString (*tagLabelColorName)() = nullptr;
    // Expands the text variables of one tag value for the output task behind
    // the sink (duration in seconds); true when the value changed. Empty:
    // values stay as they are.
    bool (*expandTagVariables)(QString& value, IFioOutputStream* sink, double durationSeconds) = nullptr;
    // The six loudness values of a rendering task that asks for loudness
    // tags; nullopt when the sink is no such task. Empty: no sink asks.
    std::optional<std::array<double, 6>> (*loudnessTagValues)(IFioOutputStream* sink) = nullptr;
    // Puts measured gain and peak into the ReplayGain placeholders of ID3v2
    // tag bytes. Empty: the tags stay as written.
    QByteArray (*writeReplayGainValues)(const QByteArray& id3v2Tags, const std::array<double, 6>& loudness) = nullptr;

    // MP4 tags: the serialised metadata (a chunk list) of an MP4 item list
    // (pairs of item key and payload) and the items of serialised metadata.
    // Empty: MP4 files are read without tags and written without them.
    QByteArray (*mp4ItemsToMetadata)(const QList<std::pair<QByteArray, QByteArray>>& items) = nullptr;
    QList<std::pair<QByteArray, QByteArray>> (*metadataToMp4Items)(const QByteArray& metadata) = nullptr;
    // The metadata editor over a chunk list, for a format preset of that
    // file type id; true when the user accepted a changed list (which then
    // replaces the given one). Empty: the metadata cannot be edited.
    bool (*editMetadataChunks)(intptr_t windowId, int32_t formatId, QByteArray& chunkList) = nullptr;
};

TCodecHooks& CodecHooks();
