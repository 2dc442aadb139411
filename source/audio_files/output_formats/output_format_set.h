#pragma once

// TOutputFormatSet: the output formats of a render, a batch job or a
// document as one value - a single format preset or a multiple-formats
// preset - with the questions every writer asks: how many formats, the
// preset of each, each output path, and whether the outputs would overwrite
// each other. TAudioFileFormatSelection is what a caller hands to the
// format dialog.

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_files/output_formats/format_choices.h"
#include "source/audio_files/output_formats/multi_format_config.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;
struct TAudioFileFormatSelection;

// Shows the warning of a set whose files collide; the application layer
// installs its message box. Without one the warning goes to the log.
using TOutputWarningHook = void (*)(const QString& text);
void SetOutputWarningHook(TOutputWarningHook hook);

class TOutputFormatSet
{
public:
    TOutputFormatSet() = default;
    TOutputFormatSet(const TOutputFormatSet&) = default;
    explicit TOutputFormatSet(const TAudioFileFormatConfig& format);
    explicit TOutputFormatSet(const TMultiAudioFileFormatConfig& formats);
    TOutputFormatSet& operator=(const TOutputFormatSet&) = default;
    TOutputFormatSet& operator=(const TAudioFileFormatSelection& selection);

    bool equals(const TOutputFormatSet& other) const;
    void resetFormats();
    int formatCount() const;
    int activeFormatCount() const;
    // Null for an inactive entry; unloadable set when the preset cannot be
    // loaded.
    TAudioFileFormatConfig* formatAt(int index, bool* unloadable = nullptr);
    QString formatName(int index) const;
    bool rendersInParallel() const;
    QString outputPath(const QString& basePath, int index);
    QStringList outputPaths(const QString& basePath, const QStringList& list);
    QString commonExtension(const QString& preferred);
    void updateFromAudioObject(const TAudioObjectFormat* object);
    void updateFromContext2(const TAudioObjectFormat* object, int32_t channels, int32_t sampleRate,
                            int32_t formatWord, const TChannelLayout& layout);
    void updateFromContext(const TSamplePattern& pattern);
    // False, after the warning, when two active formats write the same file.
    [[nodiscard]] bool checkDistinctOutputs();

    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    [[nodiscard]] bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    TAudioFileFormatConfig single;
    TMultiAudioFileFormatConfig multi;
    bool useMultipleFormats = false;
};

struct TAudioFileFormatSelection
{
    explicit TAudioFileFormatSelection(TAudioFileFormatConfig& format)
        : config(format)
    {
    }
    explicit TAudioFileFormatSelection(TOutputFormatSet& set)
        : config(set.single)
        , multiConfig(set.multi)
        , multipleFormats(set.useMultipleFormats)
        , allowMultipleFormats(true)
    {
    }
    TAudioFileFormatSelection(const TAudioFileFormatSelection&) = default;

    TAudioFileFormatConfig& config;
    TMultiAudioFileFormatConfig multiConfig;
    bool multipleFormats = false;
    bool allowMultipleFormats = false;
};
