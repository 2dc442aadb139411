#pragma once

// Files that only a file I/O plug-in can read are decoded once into a copy
// the program reads directly: either the plug-in writes a raw 32-bit float
// file itself, or it delivers samples that the offline processing runner
// writes into a new file (the runner lives above the file layer and
// installs itself through SetPluginDecodeRunner). The playback engine's
// record of a file streamed straight through a plug-in is here too.

#include "source/audio_files/formats/file_runtime_format.h"
#include "audio_types/sample_pattern.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AExecutor;
class QWidget;
class TAudioFile;
class TAudioFileFormatConfig;
class TFile;
struct TFileFormatEntry;

// A source of interleaved samples for the offline runner.
class ISampleFetcher
{
public:
    virtual ~ISampleFetcher() = default;
    // Up to count frames into buffer; 0 or less at the end or on failure.
    virtual int64_t fetch(void* buffer, int64_t count, int64_t* status) = 0;
    virtual void reserved() {}
};

// Reads a plug-in's open decoder handle.
class TAudioFileDecoderHelper final : public ISampleFetcher
{
public:
    TAudioFileDecoderHelper(const TFileFormatEntry* entry, void* handle, int32_t contextValue);
    int64_t fetch(void* buffer, int64_t count, int64_t* status) override;
    void reserved() override {}

    int64_t total() const { return m_total; }

private:
    const TFileFormatEntry* m_entry;
    void* m_handle;
    int64_t m_total = 0; // the positive counts returned so far
    int32_t m_contextValue;
};

// What the runner gets to write the decoded file.
struct TPluginDecodeRequest
{
    QWidget* parent = nullptr;
    QString progressTitle; // "Decoding audio data"
    TSamplePattern pattern = kDefaultSamplePattern;
    bool convert = true; // false: the samples arrive in the pattern's format
    ISampleFetcher* source = nullptr;
    QString outputPath; // derived from the source path
    const TAudioFileFormatConfig* preset = nullptr;
    QByteArray extra1;
    QByteArray extra2;
    bool options = false;
    AExecutor* executor = nullptr;
};
using TPluginDecodeRunner = std::function<std::vector<std::shared_ptr<TAudioFile>>(const TPluginDecodeRequest&)>;
void SetPluginDecodeRunner(TPluginDecodeRunner runner);

// The decoded copy, or empty. options reach the runner only for files of
// fewer than 7 channels. Installed as the file layer's decoding hook.
std::shared_ptr<TAudioFile> DecodeThroughPlugin(QWidget* parent, const QString& path, const TFileFormatSpec& context,
                                                bool options, AExecutor* executor);

// A file the playback engine streams through its plug-in.
struct TPluginStreamRecord
{
    TPluginStreamRecord();
    ~TPluginStreamRecord();
    TPluginStreamRecord(const TPluginStreamRecord&) = delete;
    TPluginStreamRecord& operator=(const TPluginStreamRecord&) = delete;

    // count frames at most into data (in the engine's pattern); the count
    // the plug-in delivered, cut to count.
    int64_t read(void* data, int64_t count);
    // Closes the handle, deletes the disk file and frees the buffers.
    void close();

    const TFileFormatEntry* entry = nullptr;
    void* handle = nullptr;
    std::unique_ptr<TFile> diskFile;
    TSamplePattern enginePattern = kDefaultSamplePattern;
    bool needsConversion = false;
    int32_t dataBitDepth = 16; // signed, of the plug-in's samples
    uint32_t dataFlags = 0; // bit 8: float
    std::unique_ptr<TFileFormatSpec> formatContext;
    QString path;

private:
    QByteArray m_conversion;
    std::vector<double> m_samples;
    std::vector<double*> m_planes;
};
