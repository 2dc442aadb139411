#include "source/audio_files/formats/file_format_registry.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_runtime_format.h"
#include "foundation/files/file.h"
#include "foundation/paths/file_dialog_filter.h"
#include "foundation/paths/suffix_filter.h"
#include "tests/source/audio_files/fio_test_plugin/fio_test_plugin.h"
#include "tests/support/test_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A built-in format described through the same protocol.
int32_t InitBuiltIn(int32_t index, const FIO_THostInfo* host, FIO_TFormatInfo* format)
{
    if (index > 1)
        return 0;
    // The host values every init function gets.
    if (host->value0 != 12 || host->value1 != 0 || host->value2 != 10 || host->value3 != 556)
        return 0;
    format->flags = kFioCanRead | kFioCanWrite;
    format->typeId = index == 0 ? 8 : 7;
    format->key = index == 0 ? "mp3" : "mp2";
    format->name = index == 0 ? QStringLiteral("MPEG-1 Layer 3 (MP3)") : QStringLiteral("MPEG-1 Layer 2");
    format->readSuffixes = index == 0 ? QStringLiteral("mp3") : QStringLiteral("mp2;mpa");
    format->writeSuffixes = format->readSuffixes;
    return 1;
}

int32_t InitNothing(int32_t, const FIO_THostInfo*, FIO_TFormatInfo*)
{
    return 0;
}

int g_initCalls = 0;

int32_t InitOneAndCount(int32_t index, const FIO_THostInfo*, FIO_TFormatInfo* format)
{
    ++g_initCalls;
    if (index != 0)
        return 0;
    format->typeId = 950;
    format->key = "one";
    format->bitDepthMask = 0x40;
    return 1;
}

class FileFormatRegistryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EndFioPlugins();
        DeleteFileFormatEntries();
        SetBuiltInFormatRegistration(nullptr);
    }
};

TEST_F(FileFormatRegistryTest, TheTestPluginDescribesTwoFormatsInIndexOrder)
{
    ASSERT_TRUE(QFileInfo::exists(FioPluginFolder() + QStringLiteral("/fio_test_plugin.so")))
        << FioPluginFolder().toStdString();
    if (const std::string open = FindWritableByOthers(FioPluginFolder().toStdString()); !open.empty())
        GTEST_SKIP() << "the program's plug-in folder lies below " << open << ", which others can write";
    bool builtInsRan = false;
    SetBuiltInFormatRegistration([&] {
        builtInsRan = true;
        LoadFileFormatEntries(&InitBuiltIn, nullptr);
    });
    InitFioPlugins();
    EXPECT_TRUE(builtInsRan);
    ASSERT_EQ(FioLibraries().size(), 1u);
    ASSERT_EQ(FileFormatEntries().size(), 4u);
    // Plug-in formats come before the built-in ones.
    EXPECT_EQ(FileFormatEntries()[0]->info.typeId, FioTestPlugin::kPcmType);
    EXPECT_EQ(FileFormatEntries()[1]->info.typeId, FioTestPlugin::kEncodedType);
    EXPECT_EQ(FileFormatEntries()[2]->info.key, QByteArray("mp3"));
    EXPECT_EQ(FileFormatEntries()[0]->sourceLibrary, FioLibraries()[0]);

    const TFileFormatEntry* pcm = FindFileFormatEntryByKey("kzpcm");
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(FindFileFormatEntry(FioTestPlugin::kPcmType), pcm);
    EXPECT_EQ(pcm->info.name, QStringLiteral("Korvane Test PCM"));
    EXPECT_TRUE(pcm->canRead());
    EXPECT_TRUE(pcm->isReadInPlace(16));
    EXPECT_TRUE(pcm->isReadInPlace(24));
    EXPECT_FALSE(pcm->isReadInPlace(32));
    EXPECT_EQ(pcm->readFilter, QStringLiteral("{kzpcm}Korvane Test PCM (*.wav;*.kzp)|*.wav;*.kzp"));
    const TFileFormatEntry* encoded = FindFileFormatEntry(FioTestPlugin::kEncodedType);
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(encoded->writeFilter, QStringLiteral("{kzenc}Korvane Test Encoded (lossy) (*.kze)|*.kze"));
}

TEST_F(FileFormatRegistryTest, SuffixesAndTypeNamesTakeEachNewSuffixOnce)
{
    LoadFioPlugins(FioTestPlugin::LoadableFolder());
    LoadFileFormatEntries(&InitBuiltIn, nullptr);
    InitAudioFileFormat();
    const SuffixFilter& suffixes = AudioSuffixFilter();
    for (const char16_t* known : {u"wav", u"KZP", u"kze", u"mp3", u"mpa", u"ambix", u"alaw"})
        EXPECT_TRUE(suffixes.accepts(QStringView(known))) << QString::fromUtf16(known).toStdString();
    EXPECT_FALSE(suffixes.accepts(u"xyz"));
    // The plug-in's list " wav ; kzp||" gives its type name "wav, kzp".
    EXPECT_TRUE(AudioTypeNames().contains(QStringLiteral("wav, kzp")));
    EXPECT_TRUE(AudioTypeNames().contains(QStringLiteral("mp2, mpa")));
    QStringList sorted = AudioTypeNames();
    sorted.sort(Qt::CaseSensitive);
    EXPECT_EQ(AudioTypeNames(), sorted);
}

TEST_F(FileFormatRegistryTest, SaveFilterLeavesOutMarkedFormats)
{
    LoadFioPlugins(FioTestPlugin::LoadableFolder());
    const QString text = AudioSaveFilterText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("{wav}Wave (*.wav;*.bwf)|*.wav;*.bwf|{amb}")));
    EXPECT_TRUE(text.contains(QStringLiteral("|{kzpcm}Korvane Test PCM (*.kzp)|*.kzp")));
    // Writable, but marked as not for the save filter: still found.
    EXPECT_FALSE(text.contains(QStringLiteral("kzenc")));
    EXPECT_NE(FindFileFormatEntryByKey("kzenc"), nullptr);
    EXPECT_FALSE(text.endsWith(u'|'));
    const TFileDialogFilter filter = MakeAudioSaveFilter();
    EXPECT_GE(filter.indexOfKey("kzpcm"), 0);
    EXPECT_EQ(filter.indexOfKey("kzenc"), -1);
}

TEST_F(FileFormatRegistryTest, KeysAreExactAndCaseSensitive)
{
    LoadFileFormatEntries(&InitBuiltIn, nullptr);
    EXPECT_NE(FindFileFormatEntryByKey("mp3"), nullptr);
    EXPECT_EQ(FindFileFormatEntryByKey("MP3"), nullptr);
    EXPECT_EQ(FindFileFormatEntryByKey("mp"), nullptr);
    EXPECT_EQ(FindFileFormatEntryByKey(nullptr), nullptr);
    EXPECT_EQ(FindFileFormatEntry(12345), nullptr);
}

TEST_F(FileFormatRegistryTest, InitFunctionsEndAtTheFirstRefusedIndex)
{
    EXPECT_EQ(LoadFileFormatEntries(&InitNothing, nullptr), nullptr);
    EXPECT_TRUE(FileFormatEntries().empty());
    g_initCalls = 0;
    std::vector<TFileFormatEntry*> loaded;
    TFileFormatEntry* first = LoadFileFormatEntries(&InitOneAndCount, &loaded);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_initCalls, 2);
    EXPECT_EQ(loaded, std::vector<TFileFormatEntry*>{first});
    EXPECT_EQ(FileFormatEntries().size(), 1u);
    // An entry without a capability query answers with its flags.
    TFIO_FileProperties properties;
    properties.bitsPerSample = 16;
    EXPECT_EQ(first->capabilities(&properties), 0u);
}

TEST_F(FileFormatRegistryTest, FoldersWithoutPluginsLoadNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile notALibrary(folder.filePath(QStringLiteral("broken.so")));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not an ELF file");
    notALibrary.close();
    LoadFioPlugins(folder.path());
    LoadFioPlugins(folder.filePath(QStringLiteral("missing")));
    // A relative folder is never searched, even when it holds the plug-in.
    const QString relative = QDir::current().relativeFilePath(FioPluginFolder());
    LoadFioPlugins(relative);
    EXPECT_TRUE(FioLibraries().empty());
    EXPECT_TRUE(FileFormatEntries().empty());
}

TEST_F(FileFormatRegistryTest, PluginsThatOthersCanChangeAreNotLoaded)
{
    // A copy of the working plug-in in a folder below the build folder that
    // every user may write to.
    TrustedTemporaryDir trusted;
    if (!trusted.isValid())
        GTEST_SKIP() << "no folder closed to other users for the copy";
    QTemporaryDir folder(trusted.path() + QStringLiteral("/fio-trust-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("fio_test_plugin.so"));
    ASSERT_TRUE(QFile::copy(FioPluginFolder() + QStringLiteral("/fio_test_plugin.so"), copy));
    LoadFioPlugins(folder.path());
    ASSERT_EQ(FioLibraries().size(), 1u) << "the copy loads from a folder only its owner writes";
    EndFioPlugins();
    DeleteFileFormatEntries();

    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                         | QFileDevice::WriteOther | QFileDevice::ExeOther));
    LoadFioPlugins(folder.path());
    EXPECT_TRUE(FioLibraries().empty());
    EXPECT_TRUE(FileFormatEntries().empty());
}

TEST_F(FileFormatRegistryTest, EntriesOutliveTheirLibrary)
{
    LoadFioPlugins(FioTestPlugin::LoadableFolder());
    ASSERT_EQ(FileFormatEntries().size(), 2u);
    EndFioPlugins();
    EXPECT_TRUE(FioLibraries().empty());
    // The texts were copied into the host: they stay readable.
    ASSERT_EQ(FileFormatEntries().size(), 2u);
    EXPECT_EQ(FileFormatEntries()[1]->info.name, QStringLiteral("Korvane Test Encoded"));
    EXPECT_EQ(FileFormatEntries()[0]->sourceLibrary, nullptr);
}

TEST(FileFormatEntryTest, BitDepthsByMask)
{
    const struct
    {
        uint32_t mask;
        int32_t bits;
        bool supported;
    } cases[] = {
        {0x40, -32, true}, {0x20, -32, true}, {0x1F, -32, false}, {0x80, -64, true}, {0x7F, -64, false},
        {0x1, 8, true},    {0x2, 16, true},   {0x4, 20, true},    {0x8, 24, true},   {0x10, 32, true},
        {0xFF, 12, false}, {0xFF, 0, false},  {0xFF, 64, false},
    };
    for (const auto& c : cases) {
        TFileFormatEntry entry;
        entry.info.bitDepthMask = c.mask;
        EXPECT_EQ(entry.supportsBitDepth(c.bits), c.supported) << c.mask << " " << c.bits;
    }
}

TEST(FileFormatEntryTest, LosslessFallsBackToTheFlagsWithoutABitDepth)
{
    TFileFormatEntry entry;
    entry.info.flags = kFioLossless;
    entry.info.capabilityQuery = [](const TFIO_FileProperties* p) -> uint32_t {
        return p->bitsPerSample == 24 ? uint32_t(kFioLossless) : 0u;
    };
    TFIO_FileProperties properties;
    EXPECT_TRUE(entry.isLossless(properties));
    properties.bitsPerSample = 16;
    EXPECT_FALSE(entry.isLossless(properties));
    properties.bitsPerSample = 24;
    EXPECT_TRUE(entry.isLossless(properties));
}

TEST(FileFormatEntryTest, CopiesLeaveTheDecoderBehind)
{
    FIO_TFormatInfo info;
    info.typeId = 3;
    info.key = "k";
    info.longName = QStringLiteral("long");
    info.probe = [](FIO_HostFile*, const uint8_t*, int32_t, const char*) -> int32_t { return 1; };
    info.fileDecoder = [](const QString&, const QString&, AExecutor*, double) { return true; };
    const FIO_TFormatInfo copy(info);
    EXPECT_EQ(copy.typeId, 3);
    EXPECT_EQ(copy.key, QByteArray("k"));
    EXPECT_EQ(copy.longName, QStringLiteral("long"));
    EXPECT_EQ(copy.probe, info.probe);
    EXPECT_FALSE(copy.fileDecoder);
}

TEST(FioHostTest, ReadsOnlyDiskFilesAndFailsOnShortReads)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bytes.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    const FIO_THostInfo host = MakeFioHostInfo();
    TFile file(path, TFileOpenMode(EOpenFlag::Read));
    IFile* handle = &file;
    char buffer[8] = {};
    EXPECT_EQ(host.readFile(reinterpret_cast<FIO_HostFile*>(handle), 4, buffer, 3), 0);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("456"));
    EXPECT_EQ(host.readFile(reinterpret_cast<FIO_HostFile*>(handle), 8, buffer, 4), -1);
    EXPECT_EQ(host.readFile(nullptr, 0, buffer, 1), -1);
    void* memory = host.allocate(16, 1);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(std::memcmp(memory, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
    memory = host.reallocate(memory, 32);
    host.release(memory);
    host.release(nullptr);
    EXPECT_EQ(host.writeStream(nullptr, 0, buffer, 0), 0);
    EXPECT_EQ(host.readBackStreamUnchecked(nullptr, 0, buffer, 1), -1);
    QString text = QStringLiteral("old");
    host.textOf(&text, nullptr, 0, 1);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
