#pragma once

// TEntryWriter: the host's writing order through a file-format entry, as
// the file output task drives it: openWrite (the UTF-8 path when the entry
// writes this record by path, else the host sink), write for every block in
// the entry's sample layout, then finishExternal (once, when the entry has
// it) and finishWrite. The writer carries the host's messages; an entry's
// own error text takes their place.
//
// One thread at a time (the writer thread of the output task).

#include "source/audio_files/formats/file_properties.h"
#include "source/codecs/write_sample_types.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

class IFioOutputStream;
struct TFileFormatEntry;

class TEntryWriter
{
public:
    // The record as the format preset filled it; the writer adds the sample
    // flags the entry answers for it and the output name and path.
    TEntryWriter(const TFileFormatEntry& entry, const TFIO_FileProperties& properties);
    // An open handle is finished (its result dropped), so it is always freed.
    ~TEntryWriter();
    TEntryWriter(const TEntryWriter&) = delete;
    TEntryWriter& operator=(const TEntryWriter&) = delete;

    // path: the output file; sink: the host sink (may be null for entries
    // that write by path); presetName: named in the failure message.
    [[nodiscard]] bool open(const QString& path, IFioOutputStream* sink, const QString& presetName = {});
    // frames of per-channel 64-bit samples, channels as the record says.
    [[nodiscard]] bool write(const double* const* channels, int32_t frames);
    // finishExternal, then finishWrite; the handle is gone afterwards.
    [[nodiscard]] bool finish();

    const QString& errorText() const { return m_error; }
    int64_t framesWritten() const { return m_frames; }
    int64_t bytesWritten() const { return m_bytes; }
    const TFIO_FileProperties& properties() const { return m_properties; }
    bool isOpen() const { return m_handle != nullptr; }

private:
    int32_t finishHandle(QString* error);

    const TFileFormatEntry& m_entry;
    TFIO_FileProperties m_properties;
    TWriteSampleConverter m_converter;
    void* m_handle = nullptr;
    std::optional<int32_t> m_externalResult; // asked once
    int64_t m_frames = 0;
    int64_t m_bytes = 0;
    QString m_error;
};

// "An error has occurred. The file could not be written successfully.", an
// empty line and the path in native form between double quotes; the preset
// name on further lines when there is one.
QString EntryOpenFailureText(const QString& path, const QString& presetName);
// What the host puts between a label and a preset name in its messages;
// encoders that describe their settings after a name use it too.
QString PresetNameSeparator();
// "An error has occurred in the encoder."
QString EncoderFailureText();
