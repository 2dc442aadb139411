#pragma once

// TMultiAudioFileFormatConfig: several output formats at once (a Wave master
// and an MP3 copy): each entry names a saved format preset file and may put
// its file into a subfolder or add a suffix to its name. The preset class of
// the dialog layer wraps it (common fields under "bas", then writeFields)
// and installs the loader that turns a preset path into a format preset.
//
// Subfolders and suffixes come from preset files, that is from outside:
// they are cleaned when read and again when output paths are built, so that
// no output lands outside the chosen folder.

#include "source/audio_files/output_formats/audio_file_format_config.h"

#include <QtCore/QList>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// The loader of format presets by their path ("%factory%/Wav 16 bit.dat"
// or a user preset), and the resolver of such a path to its file; empty
// answers when nothing is installed or the file cannot be read.
using TFormatPresetLoader = std::function<std::optional<TAudioFileFormatConfig>(const QString& presetPath)>;
using TFormatPresetResolver = std::function<QString(const QString& presetPath)>;
void SetFormatPresetLoader(TFormatPresetLoader loader, TFormatPresetResolver resolver);

// A relative folder: separators normalised, each component a valid file
// name, components that cannot be one (and "." and "..") dropped, no root;
// in native separators.
QString CleanSubfolder(const QString& text);
// A valid file-name piece without separators or trailing white space.
QString CleanSuffix(const QString& text);

class TMultiFormatEntry
{
public:
    TMultiFormatEntry() = default;
    // The copy gets its own copy of a cached preset.
    TMultiFormatEntry(const TMultiFormatEntry& other);
    TMultiFormatEntry& operator=(const TMultiFormatEntry& other);
    TMultiFormatEntry(TMultiFormatEntry&&) noexcept = default;
    TMultiFormatEntry& operator=(TMultiFormatEntry&&) noexcept = default;
    ~TMultiFormatEntry() = default;

    // Stored fields only; the cached preset does not count.
    bool sameAs(const TMultiFormatEntry& other) const;
    QString presetFilePath() const;
    // Cached on first use; null when it cannot be loaded.
    TAudioFileFormatConfig* loadedPreset();
    void dropLoadedPreset() { m_loaded.reset(); }
    bool hasLoadedPreset() const { return m_loaded != nullptr; }

    QString presetPath;
    QString subfolder;
    QString suffix;
    bool active = true;

private:
    std::unique_ptr<TAudioFileFormatConfig> m_loaded;
};

class TMultiAudioFileFormatConfig
{
public:
    TMultiAudioFileFormatConfig();
    TMultiAudioFileFormatConfig(const TMultiAudioFileFormatConfig& other) = default;
    TMultiAudioFileFormatConfig& operator=(const TMultiAudioFileFormatConfig& other) = default;
    virtual ~TMultiAudioFileFormatConfig() = default;

    // Non-zero when the flag or the lists differ.
    int differs(const TMultiAudioFileFormatConfig& other) const;
    void setDefaultValues() { resetFormats(); }
    void resetFormats();
    // 0 as soon as a loadable entry follows the source or has another rate.
    int32_t commonSampleRate();
    void reloadPreset(int index);

    int formatCount() const { return int(m_formats->list.size()); }
    const TMultiFormatEntry& formatAt(int index) const { return m_formats->list[index]; }
    // Detaches the shared list first.
    TMultiFormatEntry& editFormat(int index) { return m_formats->list[index]; }
    void appendFormat(TMultiFormatEntry entry) { m_formats->list.append(std::move(entry)); }
    void removeFormat(int index) { m_formats->list.removeAt(index); }

    // "fmt" (the list) and "mcr" in the current section.
    void writeFields(TArchiveSerializer& writer) const;
    void readFields(TArchiveDeserializer& reader);
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    [[nodiscard]] bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    bool multicoreRendering = true;

private:
    struct TFormats : QSharedData
    {
        QList<TMultiFormatEntry> list;
    };
    QSharedDataPointer<TFormats> m_formats;
};
