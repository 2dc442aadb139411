#pragma once

// The document type of audio files (TWaveMetaDocument): their names and
// filters, opening a file as a TWave, new untitled files, files made from
// templates, their mementos and the window that shows them; and the type of
// audio-file templates (TWaveTemplateMetaDocument with its TWaveTemplate
// documents), small archives that fix the sample pattern and, optionally,
// the file format of a new file.
//
// Both descriptors live from the loading of their settings groups
// ("FactoryWave", "TWaveTemplateMetaDocument") until those are saved at
// exit. Main thread.

#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/sample_pattern.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

class TAny;
class TSpecialAudioFileConfig;
class TWave;
struct TWaveOpenArguments;

inline constexpr int32_t kWaveTemplateTypeId = 512;

// The sample pattern of new audio files; 16-bit stereo at 44100 Hz until
// someone changes it. Main thread.
TSamplePattern& DefaultNewFileSamplePattern();

// Paths of the sound-content containers of the maker's own library: a path
// that begins with this prefix is never opened as an audio file.
inline constexpr const char* kWaveContentContainerPrefix = "soundcontent:";

// What the document type needs of the layers above it; each is installed
// at start-up. Without one the type behaves as noted.
struct TWaveMetaDocumentHooks
{
    // The audio-file window of a document; without it a document has no window.
    std::function<IDocView*(QObject* parent, TWave& wave)> createView;
    // The audio properties dialog for a new file, preset with the pattern;
    // true when accepted. Without it the preset pattern is taken as it is.
    std::function<bool(QWidget* parent, TSamplePattern& pattern)> editSamplePattern;
    // Whether the media file holds a video stream (the external probe);
    // without it no file counts as video.
    std::function<bool(const QString& path)> mediaHasVideo;
    // The special audio file dialog on a fresh configuration; true when
    // accepted. Without it the dialog layer's own runs.
    std::function<bool(QWidget* parent, TSpecialAudioFileConfig& config)> runSpecialDialog;
};
TWaveMetaDocumentHooks& WaveMetaDocumentHooks();

class TWaveMetaDocument final : public TMetaDocument
{
public:
    TWaveMetaDocument();
    ~TWaveMetaDocument() override;

    // The open filter's rows (built-in ones, then every readable registered
    // type outside the save-only ones), "|"-joined and ended by "|".
    static QString OpenFilterRows();
    static TFileDialogFilter BuildOpenFilter();
    // MPEG audio in WAV (request kind 8, format tag 0x0050): the WAV row
    // only; otherwise every writable format.
    static TFileDialogFilter BuildSaveFilter(const TSaveRequest& request, const TFileFormatPtr& format,
                                             const TSaveOptionsPtr& options);

    // flags != 0: strict, an "mp4" file must hold no video.
    bool acceptsFile(const QString& path, int flags) override;
    TRetainPtr<TDocument> openDocument(QWidget* window, const QString& path, const TDocMementoPtr& memento,
                                       bool typeOption, bool flag, bool skipReuse, const TOpenContext& context,
                                       bool* handled) override;
    // Template files open as new documents made from them, naming mode in option.
    TRetainPtr<TDocument> prepareOpen(QWidget* window, const QString& path, int option, bool typeOption) override;
    // The framework's plain "new": the properties dialog, no templates.
    TRetainPtr<TDocument> createDocument(QWidget* window, TDocument* source, int flags, bool fromTemplate) override;
    TDocMementoPtr createMemento() override;
    // Kind 2: the memento file of the audio path.
    QString variantName(const QString& path, int kind) override;
    bool beginBatch(int count) override;
    void endBatch() override;
    IDocView* createView(QObject* parent, TDocument* document) override;

    // The audio file opened as a document with the open arguments (null:
    // the defaults); null when the opener gives no file.
    TRetainPtr<TWave> openWithArguments(QWidget* parent, const QString& path, const TWaveOpenArguments* arguments);
    // Null when the file is missing or no template; naming mode 3 names the
    // document after the template file.
    TRetainPtr<TWave> createFromTemplate(const QString& templatePath, int namingMode);
    TRetainPtr<TWave> createNew(QWidget* parent, const TSamplePattern& pattern, bool withTemplates);
    TRetainPtr<TWave> createUntitled(const QString& name);
    // searchMode as the companion files take it (0 where to write, 2 existing).
    QString mementoFilePath(const QString& audioPath, int32_t searchMode) const;
    // On: closing a window writes no ancillary ".vs" file.
    bool noAncillaryFile() const { return m_noAncillaryFile; }
    void setNoAncillaryFile(bool on) { m_noAncillaryFile = on; }
    TRetainPtr<TDocument> openSpecial(QWidget* parent, const QString& path);
    // Files whose open is pending in a batch; reset around every batch.
    int32_t pendingBatchCount() const { return m_pendingBatch; }

private:
    int32_t m_pendingBatch = 0;
    bool m_noAncillaryFile = false;
};

// The one audio-file descriptor; null outside the life of "FactoryWave".
TWaveMetaDocument* WaveMetaDocument();
// Creates the descriptor unless it exists (the settings group's load;
// reader may be null) and installs its open functions. Main thread.
TWaveMetaDocument* CreateWaveMetaDocument(TArchiveDeserializer* reader);
// Writes the descriptor's state (writer may be null) and destroys it.
void DestroyWaveMetaDocument(TArchiveSerializer* writer);

// Opens each path in turn through the document manager as an audio file
// (main window as parent); at the first that does not open nothing is
// handed on and the answer is 0; otherwise every document goes to the
// collector and the number collected is returned.
int32_t OpenWaveFilesForMontage(const QStringList& paths, const std::function<void(TRetainPtr<TWave>)>& collector);

// An audio-file template: a sample pattern and, when useFileFormat is set,
// the file format of files made from it.
class TWaveTemplate final : public TDocument
{
    Q_OBJECT

public:
    explicit TWaveTemplate(TMetaDocument* type);
    ~TWaveTemplate() override;

    // False when the file is missing, unreadable or its root is not
    // exactly "WaveTemplate".
    [[nodiscard]] bool load(const QString& path);
    [[nodiscard]] bool writeTo(const QString& path) const;
    // Writes the template file at the path; false when writing failed.
    bool doc_writeToFile(QWidget* parent, const TFileFormatPtr& format, const QString& path,
                         const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr& options,
                         bool wait) override;

    TSamplePattern samplePattern;
    bool useFileFormat = true;
    TAudioFileFormatConfig fileFormat;
    QString name;
};

class TWaveTemplateMetaDocument final : public TMetaDocument
{
public:
    TWaveTemplateMetaDocument();
    ~TWaveTemplateMetaDocument() override;

    // A new default template.
    TRetainPtr<TDocument> createDocument(QWidget* window, TDocument* source, int flags, bool fromTemplate) override;
};

// Null outside the life of "TWaveTemplateMetaDocument".
TWaveTemplateMetaDocument* WaveTemplateMetaDocument();
