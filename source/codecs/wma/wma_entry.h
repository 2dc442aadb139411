#pragma once

// The built-in file-format entry of Windows Media: two file types, Windows
// Media Audio ("wma", "asf"; read and written) and the audio track of
// Windows Media Video ("wmv"; read only). Writing goes through
// TWmaFileEncoder into the writer of the binding, reading through its
// reader. The settings are a 200-byte record; the tags travel as a tag list
// keyed by Windows Media attribute names.

#include "source/codecs/codec_entry.h"
#include "source/codecs/wma/wm_runtime.h"
#include "audio_types/sample_pattern.h"
#include "foundation/archives/tag_string_list.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

class IFioOutputStream;
class QWidget;

struct TWmaSettings
{
    static constexpr qsizetype kSize = 200;

    int32_t version = 900;
    int32_t formatTag = 353; // 0x161; 0x163 is the lossless codec
    int32_t sampleRate = 44100;
    int32_t channels = 2;
    int32_t bitsPerSample = 16; // 16, else 24 is written
    int32_t bitRate = 128000; // the maximum for constrained two-pass VBR
    int32_t passes = 1;
    int32_t vbr = 0;
    int32_t quality = 100; // 0 to 100, one-pass VBR
    int32_t constrained = 0;
    QByteArray reserved = QByteArray(160, '\0');

    QByteArray toBytes() const;
    // False, and settings unchanged, for a record of any other size.
    static bool fromBytes(const QByteArray& bytes, TWmaSettings& settings);

    // The formatIndex of the codec's format that these settings name (the
    // nearest bit rate among the formats that match the rest), or -1.
    int32_t findFormat(const QList<TWmCodecInfo>& table) const;
    int32_t findFormat() const { return findFormat(WmCodecTable()); }
    // Refits the settings to a combination the codec of that tag offers,
    // keeping what it can and preferring the source's channels and rate.
    void fitToCodec(int32_t codecFormatTag, const TSamplePattern& source, const QList<TWmCodecInfo>& table);
    void fitToCodec(int32_t codecFormatTag, const TSamplePattern& source)
    {
        fitToCodec(codecFormatTag, source, WmCodecTable());
    }
};

// The position of the codec with that tag in the table, or -1.
int32_t FindWmCodecByTag(const QList<TWmCodecInfo>& table, int32_t formatTag);

// Writes one output file.
class TWmaFileEncoder
{
public:
    TWmaFileEncoder(const TWmaSettings& settings, const TTagStringList& tags, const QString& path,
                    const TSamplePattern& source, double seconds);
    // Closes without keeping: an unfinished file is removed.
    virtual ~TWmaFileEncoder();
    TWmaFileEncoder(const TWmaFileEncoder&) = delete;
    TWmaFileEncoder& operator=(const TWmaFileEncoder&) = delete;

    // The writer for the settings' format; the tags' text variables are
    // expanded for the output behind sink (may be null). A writer that
    // cannot open raises "Windows Media Audio File Error %1" with its step.
    virtual bool open(bool report, IFioOutputStream* sink);
    // frames of one float array per channel, as 16 or 24-bit PCM.
    virtual bool write(const float* const* channels, int32_t frames, QString* error);
    // At most once; without keep the output file is removed.
    virtual bool close(bool keep, QString* error);

    // The message for a writer's code.
    QString errorText(int32_t code) const;
    // The request open hands to the writer (its tags prepared).
    TWmWriteRequest request(IFioOutputStream* sink) const;
    const QString& path() const { return m_path; }

private:
    TWmaSettings m_settings;
    TTagStringList m_tags;
    QString m_path;
    TSamplePattern m_source;
    double m_seconds = 0.0;
    bool m_closed = false;
    TWmWriterContext* m_writer = nullptr;
    std::vector<int16_t> m_samples16;
    std::vector<uint8_t> m_samples24;
};

// The entry function: index 0 (Windows Media Audio) and 1 (the audio of
// Windows Media Video).
int32_t WmaFileTypeEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterWmaFileTypes();

int32_t WmaProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t WmvProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t WmaAdjustFormat(int32_t* sampleRate, int32_t* channels);
int32_t WmaGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
int32_t WmaEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
double WmaEstimate(int32_t what, const TFIO_FileProperties* properties);
int32_t WmaEditMetadata(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode, const char* field,
                        QString* text);
void* WmaOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t);
int32_t WmaRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t WmaCloseRead(void* handle);
void* WmaOpenWrite(const void* path, TFIO_FileProperties* properties, QString* error, void* outputTask);
// samples: one float array per channel.
int32_t WmaWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                 QString* error);
int32_t WmaFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);

// "There is not enough disk space on partition %1." with the partition of a path.
QString DiskSpaceText(const QString& path);
