#include "source/wave/wave_meta_document.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/opening/raw_audio_file_config.h"
#include "source/markers/marker_file.h"
#include "source/wave/wave.h"
#include "source/wave/wave_memento.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"

#include "tests/support/test_wav_files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TAutoSetting* WaveTypeTestGroup(const char* name)
{
    TFlexList<TAutoSetting>* list = AutoSettingList();
    for (TAutoSetting* group = list ? list->head() : nullptr; group; group = TFlexList<TAutoSetting>::next(group)) {
        if (group->name == name)
            return group;
    }
    return nullptr;
}

// Two registered formats: a readable "mp4" and a readable one kept out of
// the filters (0x4000).
int32_t WaveTypeTestEntries(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    if (index > 1)
        return 0;
    format->flags = uint32_t(kFioCanRead) | (index == 1 ? uint32_t(kFioNotInSaveFilter) : 0u);
    format->typeId = 9000 + index;
    format->key = index == 0 ? QByteArrayLiteral("wavetypemp4") : QByteArrayLiteral("wavetypehidden");
    format->name = index == 0 ? QStringLiteral("MPEG-4 Audio") : QStringLiteral("Hidden");
    format->readSuffixes = index == 0 ? QStringLiteral("mp4") : QStringLiteral("hid");
    return 1;
}

class WaveMetaDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hooks = WaveMetaDocumentHooks();
        m_type = std::make_unique<TWaveMetaDocument>();
    }
    void TearDown() override
    {
        m_type.reset();
        WaveMetaDocumentHooks() = m_hooks;
        DefaultNewFileSamplePattern() = TSamplePattern(kFormatInt16, 2, 44100);
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    TWaveMetaDocumentHooks m_hooks;
    QTemporaryDir m_folder;
    std::unique_ptr<TWaveMetaDocument> m_type;
};

TEST_F(WaveMetaDocumentTest, DescribesAudioFiles)
{
    EXPECT_EQ(m_type->key(), QByteArray("Wave"));
    EXPECT_EQ(m_type->id(), 1);
    EXPECT_EQ(m_type->sortKey(), QByteArray("100"));
    EXPECT_EQ(m_type->displayName(), QStringLiteral("Audio File"));
    EXPECT_EQ(m_type->pluralName(), QStringLiteral("Audio Files"));
    EXPECT_EQ(m_type->categoryWord(), QStringLiteral("audio"));
    EXPECT_EQ(m_type->openActionKey(), QByteArray("ActOpenSpecifiedWave"));
    EXPECT_EQ(m_type->recentListName(), QByteArray("Recent Audio Files"));
    EXPECT_EQ(m_type->order(), 100);
    EXPECT_EQ(m_type->defaultExtension(), QStringLiteral("wav"));
    EXPECT_EQ(m_type->acceptedTypes(), QList<QByteArray>{QByteArray("Wave")});
    EXPECT_EQ(m_type->lastUsedOpenFilter(), QByteArray("wav"));
    const QString templatePath = TPath(m_type->templatePath({})).toSystemPath();
    EXPECT_TRUE(templatePath.endsWith(QStringLiteral("/Presets/Templates/Wave/Def.aft"))) << templatePath.toStdString();
    EXPECT_TRUE(std::dynamic_pointer_cast<TWaveMemento>(m_type->createMemento()));
}

// The built-in rows in their order, the raw row without its "$$$"
// pattern, then the readable registered types that belong in filters.
TEST_F(WaveMetaDocumentTest, OpenFilterRows)
{
    ASSERT_TRUE(LoadFileFormatEntries(&WaveTypeTestEntries, nullptr));
    const QString rows = TWaveMetaDocument::OpenFilterRows();
    const TFileDialogFilter filter = TWaveMetaDocument::BuildOpenFilter();
    DeleteFileFormatEntries();

    EXPECT_TRUE(rows.endsWith(u'|'));
    EXPECT_FALSE(rows.contains(QStringLiteral("$$$")));
    const struct
    {
        const char* key;
        const char* patterns;
    } expected[] = {
        {"wav", "*.wav *.bwf"},        {"amb", "*.amb *.ambix"},     {"aiff", "*.aif *.aiff *.snd"},
        {"au", "*.au *.snd"},          {"ulaw", "*.ulaw"},           {"alaw", "*.alaw"},
        {"raw", "*.raw *.pcm *.bin"},  {"avi", "*.avi"},             {"wavetypemp4", "*.mp4"},
        {"all", nullptr},              {"any", "*.*"},
    };
    ASSERT_EQ(filter.count(), int(std::size(expected)));
    for (int i = 0; i < filter.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filter.keyAt(i), QByteArray(expected[i].key));
        if (expected[i].patterns) {
            QStringList patterns;
            for (const QString& pattern : filter.entryAt(i).patterns)
                patterns.append(pattern);
            EXPECT_EQ(patterns.join(u' '), QString::fromLatin1(expected[i].patterns));
        }
    }
    EXPECT_EQ(filter.entryAt(9).description, QStringLiteral("All known file types"));
    EXPECT_EQ(filter.entryAt(filter.indexOfKey("raw")).description, QStringLiteral("Raw PCM files (*.raw;*.pcm;*.bin)"));
    EXPECT_EQ(filter.indexOfKey("wavetypehidden"), -1);
}

TEST_F(WaveMetaDocumentTest, SaveFilterOfMpegInWaveIsTheWaveRowOnly)
{
    auto mpegInWave = std::make_shared<TAudioFileFormatConfig>();
    mpegInWave->audioFormat = kFileTypeMpegLayer2;
    const TFileDialogFilter only = TWaveMetaDocument::BuildSaveFilter(TSaveRequest(8), mpegInWave, {});
    ASSERT_EQ(only.count(), 1);
    EXPECT_EQ(only.keyAt(0), QByteArray("wav"));
    EXPECT_GT(TWaveMetaDocument::BuildSaveFilter(TSaveRequest(2), mpegInWave, {}).count(), 1);
}

TEST_F(WaveMetaDocumentTest, AcceptedPaths)
{
    ASSERT_TRUE(LoadFileFormatEntries(&WaveTypeTestEntries, nullptr));
    m_type = std::make_unique<TWaveMetaDocument>(); // builds its filter with the entries
    QStringList probed;
    WaveMetaDocumentHooks().mediaHasVideo = [&probed](const QString& path) {
        probed.append(path);
        return path.contains(QStringLiteral("video"));
    };
    const struct
    {
        const char* path;
        int strict;
        bool accepted;
    } cases[] = {
        {"/music/take.wav", 0, true},
        {"/music/take.WAV", 1, true},
        {"/music/take.raw", 0, true},
        {"/music/take.$$$", 0, false},
        {"/music/notes.txt", 0, false},
        {"soundcontent:/library/take.wav", 0, false},
        {"soundcontent:take.wav", 1, false},
        {"/music/soundcontent:take.wav", 0, true}, // only a prefix counts
        {"/music/audio.mp4", 1, true},
        {"/music/video.mp4", 1, false},
        {"/music/video.mp4", 0, true}, // only the strict check probes
        {"/music/take.hid", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_type->acceptsFile(QString::fromLatin1(c.path), c.strict), c.accepted);
    }
    DeleteFileFormatEntries();
    EXPECT_EQ(probed, (QStringList{QStringLiteral("/music/audio.mp4"), QStringLiteral("/music/video.mp4")}));
}

TEST_F(WaveMetaDocumentTest, OpeningAFileGivesAnUnmodifiedDocumentWithItsMarkers)
{
    const QString audio = WaveFiles::WriteWav(path(QStringLiteral("a.wav")), 2, 2000);
    TMarkerSequence stored;
    stored.insertMarker(new TMarker(QStringLiteral("cue"), {}, 700, kMarkerGeneric, 0, 0));
    ASSERT_TRUE(WriteMarkerFile(stored, audio));

    const TRetainPtr<TDocument> document = m_type->openDocument(nullptr, audio, {}, false, false, false, {}, nullptr);
    auto* wave = dynamic_cast<TWave*>(document.get());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->type(), m_type.get());
    EXPECT_EQ(wave->length(), 2000);
    EXPECT_EQ(wave->audioFormat().channelLayout.channelCount, 2);
    EXPECT_FALSE(wave->doc_isModified());
    ASSERT_EQ(wave->versionManager().history().size(), 1u);
    EXPECT_EQ(wave->versionManager().history().front().undoText, QStringLiteral("Initial Version"));
    ASSERT_EQ(wave->rawMarkers()->count(), 1);
    EXPECT_EQ(wave->rawMarkers()->at(0).position(), 700);
    EXPECT_EQ(wave->rawMarkers()->at(0).name(), QStringLiteral("cue"));
}

// Missing, empty and damaged files give no document and no crash.
TEST_F(WaveMetaDocumentTest, AFileThatDoesNotOpenGivesNoDocument)
{
    QFile empty(path(QStringLiteral("empty.wav")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString damaged = WaveFiles::WriteWav(path(QStringLiteral("damaged.wav")), 2, 100);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(20); // the format tag: not a known encoding
        file.write("\x77\x77", 2);
    }
    for (const QString& name : {QStringLiteral("missing.wav"), QStringLiteral("empty.wav"), QStringLiteral("damaged.wav")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(m_type->openWithArguments(nullptr, path(name), nullptr));
    }
}

// Raw data opens with the settings of the special dialog; a cancelled
// dialog opens nothing.
TEST_F(WaveMetaDocumentTest, SpecialOpeningTakesTheDialogsSettings)
{
    QFile raw(path(QStringLiteral("take.pcm")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(QByteArray(4 * 600, '\x01')); // 600 frames of 16-bit stereo
    raw.close();
    int asked = 0;
    WaveMetaDocumentHooks().runSpecialDialog = [&asked](QWidget*, TSpecialAudioFileConfig& config) {
        ++asked;
        config.sampleRate = 22050;
        config.channelCount = 2;
        config.origin = TSpecialAudioFileConfig::kFromUser;
        return asked == 1;
    };
    const TRetainPtr<TDocument> document = m_type->openSpecial(nullptr, raw.fileName());
    auto* wave = dynamic_cast<TWave*>(document.get());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->audioFormat().sampleRate, 22050);
    EXPECT_EQ(wave->audioFormat().channelLayout.channelCount, 2);
    EXPECT_EQ(wave->length(), 600);
    EXPECT_FALSE(m_type->openSpecial(nullptr, raw.fileName()));
    EXPECT_EQ(asked, 2);
}

TEST_F(WaveMetaDocumentTest, ANewUntitledFileHasTheDefaultPatternAndOnlyItsInitialVersion)
{
    const TRetainPtr<TWave> wave = m_type->createUntitled(QStringLiteral("Recording"));
    ASSERT_TRUE(wave);
    const TSamplePattern format = wave->audioFormat();
    EXPECT_EQ(format.sampleFormat, 0x8105);
    EXPECT_EQ(format.channelLayout.channelCount, 2);
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_TRUE(wave->isUntitled());
    EXPECT_EQ(wave->untitledBaseName(), QStringLiteral("Recording"));
    ASSERT_EQ(wave->versionManager().history().size(), 1u);
    EXPECT_EQ(wave->versionManager().history().front().undoText, QStringLiteral("Initial Version"));

    // Without templates the properties dialog chooses; cancelling makes nothing.
    WaveMetaDocumentHooks().editSamplePattern = [](QWidget*, TSamplePattern& pattern) {
        EXPECT_EQ(pattern.sampleRate, 44100);
        pattern = TSamplePattern(kFormatInt16, 1, 48000);
        return true;
    };
    const TRetainPtr<TWave> chosen = m_type->createNew(nullptr, DefaultNewFileSamplePattern(), false);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->audioFormat().channelLayout.channelCount, 1);
    EXPECT_EQ(chosen->audioFormat().sampleRate, 48000);
    WaveMetaDocumentHooks().editSamplePattern = [](QWidget*, TSamplePattern&) { return false; };
    EXPECT_FALSE(m_type->createNew(nullptr, DefaultNewFileSamplePattern(), false));
}

TEST_F(WaveMetaDocumentTest, TemplatesFixThePatternAndOptionallyTheFormat)
{
    const struct
    {
        const char* name;
        bool useFileFormat;
        int namingMode;
    } cases[] = {
        {"Mono 48k", false, 2},
        {"Podcast", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWaveTemplate> made(new TWaveTemplate(nullptr));
        made->samplePattern = TSamplePattern(kFormatInt24, 1, 48000);
        made->useFileFormat = c.useFileFormat;
        made->fileFormat.bitDepthAsSource = false;
        made->fileFormat.bitDepth = 24;
        made->fileFormat.fileExt = "bwf";
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".aft"));
        bool adopt = false;
        ASSERT_TRUE(made->doc_writeToFile(nullptr, {}, file, TSaveRequest(2), &adopt, {}, true));

        const TRetainPtr<TWaveTemplate> back(new TWaveTemplate(nullptr));
        ASSERT_TRUE(back->load(file));
        EXPECT_EQ(back->samplePattern, made->samplePattern);
        EXPECT_EQ(back->useFileFormat, c.useFileFormat);
        EXPECT_EQ(back->fileFormat.bitDepth, 24);
        EXPECT_FALSE(back->fileFormat.bitDepthAsSource);

        const TRetainPtr<TWave> wave = m_type->createFromTemplate(file, c.namingMode);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->audioFormat(), made->samplePattern);
        EXPECT_EQ(wave->untitledBaseName(), c.namingMode == 3 ? QString::fromLatin1(c.name) : QStringLiteral("Untitled"));
        const auto format = std::dynamic_pointer_cast<TAudioFileFormatConfig>(wave->doc_defaultFileFormat(TSaveRequest(2), {}));
        ASSERT_TRUE(format);
        EXPECT_EQ(format->fileExt == "bwf", c.useFileFormat) << "the template's format only with its switch";
    }
}

TEST_F(WaveMetaDocumentTest, FilesThatAreNoTemplatesAreRefused)
{
    const auto writeArchive = [this](const char* root, const char* section, const QString& name) {
        TArchiveSerializer writer(0, root);
        {
            TArchiveWriteSection state(writer, section);
            writer.writeBool(true, "of");
        }
        EXPECT_TRUE(writer.saveAs(path(name)));
        return path(name);
    };
    QFile garbage(path(QStringLiteral("garbage.aft")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(300, '\x5a'));
    garbage.close();
    const QString cases[] = {
        path(QStringLiteral("missing.aft")),
        writeArchive("WaveTemplateX", "sta", QStringLiteral("longer.aft")),
        writeArchive("MontageTemplate", "sta", QStringLiteral("other.aft")),
        writeArchive("WaveTemplate", "xyz", QStringLiteral("nosection.aft")),
        writeArchive("WaveTemplate", "sta", QStringLiteral("nopattern.aft")),
        path(QStringLiteral("garbage.aft")),
    };
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(m_type->createFromTemplate(file, 3));
    }
    // An older template keeps its state under "cfg".
    const TRetainPtr<TWaveTemplate> made(new TWaveTemplate(nullptr));
    made->samplePattern = TSamplePattern(kFormatInt16, 1, 22050);
    TArchiveSerializer writer(0, "WaveTemplate");
    {
        TArchiveWriteSection state(writer, "cfg");
        writer.writeBool(false, "of");
        TArchiveWriteSection pattern(writer, "sp");
        writer.writeInt(kFormatInt16, "fmt");
        writer.writeInt(22050, "rat");
        made->samplePattern.channelLayout.writeTo(writer, "lay");
    }
    ASSERT_TRUE(writer.saveAs(path(QStringLiteral("old.aft"))));
    const TRetainPtr<TWave> wave = m_type->createFromTemplate(path(QStringLiteral("old.aft")), 2);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->audioFormat().sampleRate, 22050);
}

// "FactoryWave" makes the one descriptor with its remembered folders and
// writes them back at exit; the template type keeps nothing.
TEST(WaveMetaDocumentGroups, LiveFromLoadToSave)
{
    TAutoSetting* factory = WaveTypeTestGroup("FactoryWave");
    TAutoSetting* templates = WaveTypeTestGroup("TWaveTemplateMetaDocument");
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(factory->sortKey, 200);
    EXPECT_EQ(templates->sortKey, 200);
    ASSERT_EQ(WaveMetaDocument(), nullptr);

    factory->load(nullptr);
    TWaveMetaDocument* type = WaveMetaDocument();
    ASSERT_NE(type, nullptr);
    type->setFlag(TMetaDocument::EFlag::ResetOpen, false);
    type->updateOpenPathHistory(QStringLiteral("/music/takes"));
    TArchiveSerializer writer(0, "GlobalObjects");
    factory->save(true, &writer);
    EXPECT_EQ(WaveMetaDocument(), nullptr);

    TArchiveDeserializer reader(0, writer.data(), true, false);
    factory->load(&reader);
    ASSERT_NE(WaveMetaDocument(), nullptr);
    EXPECT_EQ(TPath(WaveMetaDocument()->lastOpenFolder()).toSystemPath(), QStringLiteral("/music/takes"));
    factory->save(true, nullptr);
    EXPECT_EQ(WaveMetaDocument(), nullptr);

    templates->load(nullptr);
    ASSERT_NE(WaveTemplateMetaDocument(), nullptr);
    EXPECT_EQ(WaveTemplateMetaDocument()->id(), 512);
    EXPECT_EQ(WaveTemplateMetaDocument()->sortKey(), QByteArray("zzz"));
    const TRetainPtr<TDocument> made = WaveTemplateMetaDocument()->createDocument(nullptr, nullptr, 0, false);
    auto* waveTemplate = dynamic_cast<TWaveTemplate*>(made.get());
    ASSERT_NE(waveTemplate, nullptr);
    EXPECT_TRUE(waveTemplate->useFileFormat);
    EXPECT_EQ(waveTemplate->samplePattern, DefaultNewFileSamplePattern());
    TArchiveSerializer nothing(0, "GlobalObjects");
    templates->save(true, &nothing);
    EXPECT_EQ(WaveTemplateMetaDocument(), nullptr);
}

} // namespace
