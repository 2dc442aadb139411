#include "source/wave/wave_meta_document.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/opening/raw_audio_file_config.h"
#include "source/markers/editable_markers.h"
#include "source/markers/marker_file.h"
#include "source/metadata/chunks/chunk_records.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_memento.h"
#include "source/wave/wave_playback.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/any.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/audio_formats/raw_audio_open_dialog.h"
#include "lib.qtx/source/audio_formats/wave_open_arguments.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/templates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <optional>

namespace {

Q_LOGGING_CATEGORY(LogWaveMetaDocument, "kz.wave.type")

TWaveMetaDocument* gWaveType = nullptr;
TWaveTemplateMetaDocument* gWaveTemplateType = nullptr;

constexpr const char* kWaveTemplateRoot = "WaveTemplate";

QString WaveTypeFileText(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}

// The built-in rows of the open filter, in their order.
constexpr const char* kWaveOpenFilterRows[] = {
    QT_TRANSLATE_NOOP("QFile", "{wav}Wave (*.wav;*.bwf)|*.wav;*.bwf"),
    QT_TRANSLATE_NOOP("QFile", "{amb}Ambisonics (*.amb;*.ambix)|*.amb;*.ambix"),
    QT_TRANSLATE_NOOP("QFile", "{aiff}AIFF (*.aif;*.aiff;*.snd)|*.aif;*.aiff;*.snd"),
    QT_TRANSLATE_NOOP("QFile", "{au}Sun/Java (*.au;*.snd)|*.au;*.snd"),
    QT_TRANSLATE_NOOP("QFile", "{ulaw}ULAW - (US telephony format)|*.ulaw"),
    QT_TRANSLATE_NOOP("QFile", "{alaw}ALAW - (EU telephony format)|*.alaw"),
    QT_TRANSLATE_NOOP("QFile", "{raw}Raw PCM files (*.raw;*.pcm;*.bin;*.$$$)|*.raw;*.pcm;*.bin;*.$$$"),
    QT_TRANSLATE_NOOP("QFile", "{avi}Video for Windows - Audio Track (*.avi)|*.avi"),
};

void WaveTypeInsertIntoProject(TDocument& document)
{
    if (TProject* project = GetProject()) {
        project->insertDoc(TRetainPtr<TDocument>(&document), EVisibility::TemporaryMoved,
                           TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
    }
}

void WaveTypeWritePattern(TArchiveSerializer& writer, const TSamplePattern& pattern)
{
    TArchiveWriteSection section(writer, "sp");
    writer.writeInt(pattern.sampleFormat, "fmt");
    writer.writeInt(pattern.sampleRate, "rat");
    pattern.channelLayout.writeTo(writer, "lay");
}

bool WaveTypeReadPattern(TArchiveDeserializer& reader, TSamplePattern& pattern)
{
    TArchiveReadSection section(reader, "sp");
    if (!section.exists())
        return false;
    const int32_t word = reader.readInt(pattern.sampleFormat, "fmt");
    const int32_t rate = reader.readInt(pattern.sampleRate, "rat");
    TChannelLayout layout = pattern.channelLayout;
    if (!layout.readFrom(reader, "lay"))
        layout = pattern.channelLayout;
    // A damaged word or layout would make a file nobody can write.
    if (!TSamplePattern::isUsableFormat(word) || rate <= 0 || layout.channelCount <= 0 || layout.channelCount > 64)
        return false;
    pattern = TSamplePattern(word, layout, rate);
    return true;
}

// The open with arguments that the dialog layer reaches.
QObject* WaveTypeOpenWithArguments(QWidget* parent, const QString& path, const TAny& arguments)
{
    TWaveMetaDocument* type = WaveMetaDocument();
    if (!type)
        return nullptr;
    TRetainPtr<TWave> wave = type->openWithArguments(parent, path, arguments.get<TWaveOpenArguments>());
    if (!wave)
        return nullptr;
    // The project keeps the document from here on; without one nothing
    // would, and no pointer to it may leave.
    if (!GetProject())
        return nullptr;
    WaveTypeInsertIntoProject(*wave);
    return wave.get();
}

class TAutoSetting_FactoryWave final : public TAutoSetting
{
public:
    TAutoSetting_FactoryWave()
        : TAutoSetting(200, "FactoryWave", &TAutoSetting_FactoryWave::create, &TAutoSetting_FactoryWave::destroy,
                       nullptr)
    {
    }

private:
    static void* create(void* /*owner*/, TArchiveDeserializer* reader) { return CreateWaveMetaDocument(reader); }
    static void destroy(void* /*owner*/, TArchiveSerializer* writer) { DestroyWaveMetaDocument(writer); }
};

TAutoSetting_FactoryWave factoryWaveGroup;

class TAutoSetting_TWaveTemplateMetaDocument final : public TAutoSetting
{
public:
    TAutoSetting_TWaveTemplateMetaDocument()
        : TAutoSetting(200, "TWaveTemplateMetaDocument", &TAutoSetting_TWaveTemplateMetaDocument::create,
                       &TAutoSetting_TWaveTemplateMetaDocument::destroy, nullptr)
    {
    }

private:
    static void* create(void* /*owner*/, TArchiveDeserializer* /*reader*/)
    {
        if (!gWaveTemplateType)
            gWaveTemplateType = new TWaveTemplateMetaDocument();
        return gWaveTemplateType;
    }
    // Nothing of the template type is stored.
    static void destroy(void* /*owner*/, TArchiveSerializer* /*writer*/)
    {
        delete gWaveTemplateType;
        gWaveTemplateType = nullptr;
    }
};

TAutoSetting_TWaveTemplateMetaDocument waveTemplateTypeGroup;

} // namespace

TSamplePattern& DefaultNewFileSamplePattern()
{
    static TSamplePattern pattern(kFormatInt16, 2, 44100);
    return pattern;
}

TWaveMetaDocumentHooks& WaveMetaDocumentHooks()
{
    static TWaveMetaDocumentHooks hooks;
    return hooks;
}

// --- the audio-file type ---

TWaveMetaDocument::TWaveMetaDocument()
    : TMetaDocument("Wave", kWaveTypeId, "100")
{
    m_translationContext = QByteArrayLiteral("Audio");
    m_openActionKey = QByteArrayLiteral("ActOpenSpecifiedWave");
    m_displayName = WaveTypeFileText("Audio File");
    m_pluralName = WaveTypeFileText("Audio Files");
    m_editorTitle = QCoreApplication::translate("UI", "<color1>AUDIO</color1><color2>EDITOR</color2>");
    m_categoryWord = QStringLiteral("audio");
    m_iconName = QByteArrayLiteral("wave");
    m_shortKey = QByteArrayLiteral("wave");
    m_keyText = QStringLiteral("Wave");
    m_recentListName = QByteArrayLiteral("Recent Audio Files");
    m_order = 100;
    m_allFilesLabel = WaveTypeFileText("All known file types");
    m_defaultExtension = QStringLiteral("wav");
    // The base names template files by the tag.
    m_tag = "aft";
    m_openFilterBuilder = &TWaveMetaDocument::BuildOpenFilter;
    m_saveFilterBuilder = &TWaveMetaDocument::BuildSaveFilter;
    m_acceptedTypes = {QByteArrayLiteral("Wave")};
    // The open selector starts on the WAV row.
    m_lastUsedOpenFilter = QByteArrayLiteral("wav");
    // A file type of the project that opens many files at once; template
    // files go through prepareOpen, which knows the naming mode.
    setFlag(EFlag::MultipleSelection);
    setFlag(EFlag::RecordInRecentFiles);
    setFlag(EFlag::PrimaryFileType);
    setFlag(EFlag::ProjectTracked);
    setFlag(EFlag::ShowInformation);
    setFlag(EFlag::OpensThroughPreparation);
    resetOpenFilter();
}

TWaveMetaDocument::~TWaveMetaDocument() = default;

QString TWaveMetaDocument::OpenFilterRows()
{
    QString rows;
    for (const char* row : kWaveOpenFilterRows)
        rows += WaveTypeFileText(row) + u'|';
    // The data files of descriptors open through their descriptor, never by themselves.
    rows.remove(QStringLiteral(";*.$$$"), Qt::CaseSensitive);
    for (const TFileFormatEntry* entry : FileFormatEntries()) {
        const uint32_t capabilities = entry->capabilities(nullptr);
        if ((capabilities & kFioCanRead) && !(capabilities & kFioNotInSaveFilter) && !entry->readFilter.isEmpty())
            rows += entry->readFilter + u'|';
    }
    return rows;
}

TFileDialogFilter TWaveMetaDocument::BuildOpenFilter()
{
    TFileDialogFilter filter(OpenFilterRows(), QString(), QString(), false);
    filter.addAllSupported(QStringLiteral("{all}") + WaveTypeFileText("All known file types"));
    filter.addAnyType(QStringLiteral("{any}") + WaveTypeFileText("Any type (*.*)"));
    return filter;
}

TFileDialogFilter TWaveMetaDocument::BuildSaveFilter(const TSaveRequest& request, const TFileFormatPtr& format,
                                                     const TSaveOptionsPtr& /*options*/)
{
    const auto* config = dynamic_cast<const TAudioFileFormatConfig*>(format.get());
    // MPEG audio inside WAV (format tag 0x0050) is written as WAV only.
    if (request.mode == 8 && config && config->fileType == kFileTypeWave && config->audioFormat == kFileTypeMpegLayer2)
        return TFileDialogFilter(WaveTypeFileText(kWaveOpenFilterRows[0]) + u'|', QString(), QString(), false);
    return MakeAudioSaveFilter();
}

bool TWaveMetaDocument::acceptsFile(const QString& path, int flags)
{
    if (path.startsWith(QLatin1String(kWaveContentContainerPrefix), Qt::CaseSensitive))
        return false;
    if (!TMetaDocument::acceptsFile(path, flags))
        return false;
    if (flags != 0 && ExtractFileSuffix(path, NoSuffixes).compare(QStringLiteral("mp4"), Qt::CaseInsensitive) == 0) {
        const auto& probe = WaveMetaDocumentHooks().mediaHasVideo;
        if (probe && probe(path))
            return false;
    }
    return true;
}

TRetainPtr<TDocument> TWaveMetaDocument::openDocument(QWidget* window, const QString& path,
                                                      const TDocMementoPtr& memento, bool, bool, bool,
                                                      const TOpenContext&, bool*)
{
    TRetainPtr<TWave> wave = openWithArguments(window, path, nullptr);
    if (wave && memento)
        wave->doc_restoreMemento(memento);
    return TRetainPtr<TDocument>(wave.get());
}

TRetainPtr<TDocument> TWaveMetaDocument::prepareOpen(QWidget* window, const QString& path, int option, bool)
{
    if (ExtractFileSuffix(path, NoSuffixes).compare(QLatin1String(tag()), Qt::CaseInsensitive) == 0)
        return TRetainPtr<TDocument>(createFromTemplate(path, option).get());
    return TRetainPtr<TDocument>(openWithArguments(window, path, nullptr).get());
}

TRetainPtr<TDocument> TWaveMetaDocument::createDocument(QWidget* window, TDocument*, int, bool)
{
    return TRetainPtr<TDocument>(createNew(window, DefaultNewFileSamplePattern(), false).get());
}

TRetainPtr<TWave> TWaveMetaDocument::openWithArguments(QWidget* parent, const QString& path,
                                                       const TWaveOpenArguments* arguments)
{
    const TWaveOpenArguments given = arguments ? *arguments : TWaveOpenArguments();
    TAudioFileOpenOptions options;
    options.parent = parent ? parent : GetMainWindow();
    options.path = path;
    options.reportErrors = true;
    options.mayAsk = true;
    // A special configuration starts from the pattern of new files.
    const TSamplePattern& start = DefaultNewFileSamplePattern();
    if (given.rawConfig) {
        options.rawSettings = given.rawConfig;
        options.pattern = &start;
    }
    options.decodeOption = given.options[3] != 0;
    const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    if (!file)
        return {};
    // The channel-or-offset value belongs to the opener's raw reading; the
    // file layer takes none after opening yet.
    if (given.value != 0)
        qCInfo(LogWaveMetaDocument) << "open argument value not applied" << given.value;

    // The marker file keeps ids and links; the file's own marker chunks add
    // what it lacks (duplicates of the same type, place and name stay out).
    TRetainPtr<TMarkerSequence> markers(new TMarkerSequence());
    const bool fromMarkerFile = ReadMarkerFile(file->pathText(), *markers);
    TChunkRecords records = ChunkRecordsOf(*file);
    if (!records.riffChunks.isEmpty()) {
        TEditableMarkers editable(*markers);
        ReadMarkerChunks(records, editable, false);
    }
    if (!fromMarkerFile && markers->count() == 0)
        markers = nullptr;
    // The file as opened is "Initial Version" and unmodified.
    return TWave::createFromAudioFile(this, file, std::move(markers));
}

TRetainPtr<TWave> TWaveMetaDocument::createFromTemplate(const QString& templatePath, int namingMode)
{
    const TRetainPtr<TWaveTemplate> source(new TWaveTemplate(WaveTemplateMetaDocument()));
    if (!source->load(templatePath))
        return {};
    const QString name = namingMode == 3 ? TPath::fileName(templatePath, false) : QString();
    TRetainPtr<TWave> wave = TWave::createEmpty(this, source->samplePattern);
    wave->makeUntitledName({name, false});
    if (source->useFileFormat)
        wave->setSaveFormat(std::make_shared<TAudioFileFormatConfig>(source->fileFormat));
    WaveTypeInsertIntoProject(*wave);
    return wave;
}

TRetainPtr<TWave> TWaveMetaDocument::createNew(QWidget* parent, const TSamplePattern& pattern, bool withTemplates)
{
    if (withTemplates) {
        bool plain = false;
        const TRetainPtr<TDocument> made =
            NewDocumentFromTemplate(parent, this, false, &plain, nullptr, false, TDocManager::kInsertAndActivate,
                                    TDocViewPlacement::makeDefault());
        return TRetainPtr<TWave>(dynamic_cast<TWave*>(made.get()));
    }
    TSamplePattern chosen = pattern;
    if (const auto& edit = WaveMetaDocumentHooks().editSamplePattern; edit && !edit(parent, chosen))
        return {};
    TRetainPtr<TWave> wave = TWave::createEmpty(this, chosen);
    wave->makeUntitledName();
    WaveTypeInsertIntoProject(*wave);
    return wave;
}

TRetainPtr<TWave> TWaveMetaDocument::createUntitled(const QString& name)
{
    TRetainPtr<TWave> wave = TWave::createEmpty(this, DefaultNewFileSamplePattern());
    wave->makeUntitledName({name, false});
    return wave;
}

// With the window's part once the window layer is installed, so that the
// document manager reads the whole ancillary file before opening.
TDocMementoPtr TWaveMetaDocument::createMemento()
{
    return std::make_shared<TWaveMemento>();
}

QString TWaveMetaDocument::mementoFilePath(const QString& audioPath, int32_t searchMode) const
{
    return FindCompanionFile(audioPath, QStringLiteral("vs"), searchMode);
}

QString TWaveMetaDocument::variantName(const QString& path, int kind)
{
    return kind == 2 ? mementoFilePath(path, kCompanionNewest) : QString();
}

bool TWaveMetaDocument::beginBatch(int count)
{
    m_pendingBatch = count;
    return true;
}

void TWaveMetaDocument::endBatch()
{
    m_pendingBatch = 0;
}

IDocView* TWaveMetaDocument::createView(QObject* parent, TDocument* document)
{
    auto* wave = dynamic_cast<TWave*>(document);
    const auto& create = WaveMetaDocumentHooks().createView;
    return wave && create ? create(parent, *wave) : nullptr;
}

TRetainPtr<TDocument> TWaveMetaDocument::openSpecial(QWidget* parent, const QString& path)
{
    TSpecialAudioFileConfig config;
    const auto& run = WaveMetaDocumentHooks().runSpecialDialog;
    const bool accepted = run ? run(parent, config) : RunSpecialAudioFileDialog(parent, nullptr, config);
    if (!accepted)
        return {};
    TWaveOpenArguments arguments;
    arguments.rawConfig = &config;
    return TRetainPtr<TDocument>(openWithArguments(parent, path, &arguments).get());
}

TWaveMetaDocument* WaveMetaDocument()
{
    return gWaveType;
}

TWaveMetaDocument* CreateWaveMetaDocument(TArchiveDeserializer* reader)
{
    if (gWaveType)
        return gWaveType;
    gWaveType = new TWaveMetaDocument();
    if (reader)
        gWaveType->readSettings(*reader);
    SetWaveOpenWithArguments(&WaveTypeOpenWithArguments);
    SetWaveDocumentOpener([](const QString& path) -> TRetainPtr<TWave> {
        TDocManager* manager = GetDocManager();
        TWaveMetaDocument* type = WaveMetaDocument();
        if (!type)
            return {};
        if (!manager)
            return type->openWithArguments(nullptr, path, nullptr);
        const TRetainPtr<TDocument> document =
            manager->openFile(GetMainWindow(), type, path, TDocManager::kNoInsertion, false, false,
                              TDocManager::kOpenPlain, TOpenContext(), TDocViewPlacement::makeDefault());
        return TRetainPtr<TWave>(dynamic_cast<TWave*>(document.get()));
    });
    return gWaveType;
}

void DestroyWaveMetaDocument(TArchiveSerializer* writer)
{
    if (!gWaveType)
        return;
    if (writer)
        gWaveType->writeSettings(*writer);
    SetWaveOpenWithArguments({});
    SetWaveDocumentOpener({});
    delete gWaveType;
    gWaveType = nullptr;
}

int32_t OpenWaveFilesForMontage(const QStringList& paths, const std::function<void(TRetainPtr<TWave>)>& collector)
{
    TWaveMetaDocument* type = WaveMetaDocument();
    TDocManager* manager = GetDocManager();
    if (!type || !manager)
        return 0;
    QList<TRetainPtr<TWave>> opened;
    for (const QString& path : paths) {
        const TRetainPtr<TDocument> document =
            manager->openFile(GetMainWindow(), type, path, TDocManager::kNoInsertion, false, false,
                              TDocManager::kOpenPlain, TOpenContext(), TDocViewPlacement::makeDefault());
        TRetainPtr<TWave> wave(dynamic_cast<TWave*>(document.get()));
        if (!wave)
            return 0;
        opened.append(std::move(wave));
    }
    for (TRetainPtr<TWave>& wave : opened) {
        if (collector)
            collector(std::move(wave));
    }
    return int32_t(opened.size());
}

// --- templates ---

TWaveTemplate::TWaveTemplate(TMetaDocument* type)
    : TDocument(type)
    , samplePattern(DefaultNewFileSamplePattern())
{
}

TWaveTemplate::~TWaveTemplate() = default;

bool TWaveTemplate::load(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(TPath(path).toSystemPath()).isFile())
        return false;
    try {
        TArchiveDeserializer reader(0, TPath(path).toSystemPath(), true, false);
        if (!reader.valid() || reader.archiveName() != kWaveTemplateRoot)
            return false;
        TArchiveReadSection state(reader, "sta");
        std::optional<TArchiveReadSection> older;
        if (!state.exists())
            older.emplace(reader, "cfg");
        if (!state.exists() && !older->exists())
            return false;
        TSamplePattern pattern = samplePattern;
        if (!WaveTypeReadPattern(reader, pattern))
            return false;
        TAudioFileFormatConfig format;
        const bool useFormat = reader.readBool(true, "of");
        if (!format.readFrom(reader, "af"))
            format = TAudioFileFormatConfig();
        samplePattern = pattern;
        useFileFormat = useFormat;
        fileFormat = format;
        name = TPath::fileName(path, false);
        return true;
    } catch (const TException& error) {
        qCInfo(LogWaveMetaDocument).noquote() << "template not read" << TPath::nativeText(path) << error.message;
        return false;
    }
}

bool TWaveTemplate::writeTo(const QString& path) const
{
    try {
        TArchiveSerializer writer(0, kWaveTemplateRoot);
        {
            TArchiveWriteSection state(writer, "sta");
            writer.writeBool(useFileFormat, "of");
            WaveTypeWritePattern(writer, samplePattern);
            fileFormat.writeTo(writer, "af");
        }
        return writer.saveAs(TPath(path).toSystemPath());
    } catch (const TException& error) {
        qCWarning(LogWaveMetaDocument).noquote() << "template not written" << TPath::nativeText(path) << error.message;
        return false;
    }
}

bool TWaveTemplate::doc_writeToFile(QWidget*, const TFileFormatPtr&, const QString& path, const TSaveRequest&, bool*,
                                    const TSaveOptionsPtr&, bool)
{
    return writeTo(path);
}

TWaveTemplateMetaDocument::TWaveTemplateMetaDocument()
    : TMetaDocument("WaveTemplate", kWaveTemplateTypeId, "zzz")
{
    m_displayName = WaveTypeFileText("Audio File Template");
    m_defaultExtension = QStringLiteral("aft");
    // Templates are made through their own dialog, never opened by the user.
    setFlag(EFlag::NotDirectlyOpenable);
}

TWaveTemplateMetaDocument::~TWaveTemplateMetaDocument() = default;

TRetainPtr<TDocument> TWaveTemplateMetaDocument::createDocument(QWidget*, TDocument*, int, bool)
{
    return TRetainPtr<TDocument>(new TWaveTemplate(this));
}

TWaveTemplateMetaDocument* WaveTemplateMetaDocument()
{
    return gWaveTemplateType;
}
