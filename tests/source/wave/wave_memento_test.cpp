#include "source/wave/wave_memento.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/peaks/rainbow/rainbow_config.h"
#include "source/wave/wave.h"
#include "source/wave/wave_companion_files.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/application/test_mode.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The window's part as the window layer would give it, reduced to one value.
class WaveMementoTestView final : public AViewMemento
{
public:
    int32_t mainHeight = 200;
    bool synchronised = false;

    void write(TArchiveSerializer& writer) const override
    {
        writer.writeInt(mainHeight, "mvh");
        writer.writeBool(synchronised, "sla");
    }
    bool read(TArchiveDeserializer& reader) override
    {
        mainHeight = reader.readInt(mainHeight, "mvh");
        synchronised = reader.readBool(synchronised, "sla");
        return true;
    }
};

// Stand-in snapshots: the memento only holds and hands them on, so an
// integer behind the opaque pointer is all a test needs.
TWaveViewSnapshotPtr WaveMementoFakeSnapshot(int32_t value)
{
    auto payload = std::make_shared<int32_t>(value);
    return TWaveViewSnapshotPtr(payload, reinterpret_cast<const TWaveViewSnapshot*>(payload.get()));
}

int32_t WaveMementoFakeValue(const TWaveViewSnapshotPtr& snapshot)
{
    return *reinterpret_cast<const int32_t*>(snapshot.get());
}

QList<int32_t> WaveMementoFakeValues(const QList<TWaveViewSnapshotPtr>& snapshots)
{
    QList<int32_t> values;
    for (const TWaveViewSnapshotPtr& snapshot : snapshots)
        values.append(WaveMementoFakeValue(snapshot));
    return values;
}

// A negative value stands for a record the snapshot cannot read.
void WaveMementoInstallFakeSnapshots()
{
    WaveMementoHooks().writeSnapshot = [](const TWaveViewSnapshot& snapshot, TArchiveSerializer& writer) {
        writer.writeInt(*reinterpret_cast<const int32_t*>(&snapshot), "val");
    };
    WaveMementoHooks().readSnapshot = [](TArchiveDeserializer& reader) -> TWaveViewSnapshotPtr {
        const int32_t value = reader.readInt(-1, "val");
        return value < 0 ? nullptr : WaveMementoFakeSnapshot(value);
    };
}

QByteArray WaveMementoArchive(const TWaveMemento& memento)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("MementoWave"));
    {
        const TArchiveWriteSection state(writer, "sta");
        memento.write(writer);
    }
    return writer.data();
}

// Reads the bytes' "sta" section into the memento.
void WaveMementoReadArchive(const QByteArray& bytes, TWaveMemento& memento)
{
    TArchiveDeserializer reader(0, bytes, false, false);
    const TArchiveReadSection state(reader, "sta");
    ASSERT_TRUE(state.exists());
    EXPECT_TRUE(memento.read(reader));
}

class WaveMementoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hooks = WaveMementoHooks();
        WaveMementoHooks() = {};
        WaveMementoHooks().createViewMemento = [] { return std::make_unique<WaveMementoTestView>(); };
        WaveMementoInstallFakeSnapshots();
    }
    void TearDown() override { WaveMementoHooks() = m_hooks; }

    static const WaveMementoTestView* viewOf(const TWaveMemento& memento)
    {
        return dynamic_cast<const WaveMementoTestView*>(memento.viewMemento());
    }

    TWaveMementoHooks m_hooks;
};

TEST_F(WaveMementoTest, DefaultsCarryTheWindowPartOfTheWindowLayer)
{
    const TWaveMemento memento;
    EXPECT_EQ(memento.selectionFirst, 0);
    EXPECT_EQ(memento.selectionLast, -1);
    EXPECT_EQ(memento.editChannelMask, 3u);
    EXPECT_EQ(memento.cursor, 0);
    EXPECT_TRUE(memento.viewSnapshots.isEmpty());
    EXPECT_FALSE(memento.rainbow);
    EXPECT_NE(viewOf(memento), nullptr) << "the document manager reads the window's part through it";

    WaveMementoHooks().createViewMemento = nullptr;
    EXPECT_EQ(TWaveMemento().viewMemento(), nullptr);
}

TEST_F(WaveMementoTest, ArchiveRoundTripKeepsEveryWrittenField)
{
    TWaveMemento written;
    auto* view = static_cast<WaveMementoTestView*>(written.viewMemento());
    view->mainHeight = 333;
    view->synchronised = true;
    written.selectionFirst = 4'000'000'000;
    written.selectionLast = 5'000'000'001;
    written.editChannelMask = 0x8000'0000'0000'0005u;
    written.cursor = 6'000'000'002;
    written.viewSnapshots = {WaveMementoFakeSnapshot(7), WaveMementoFakeSnapshot(0), WaveMementoFakeSnapshot(42)};
    written.waveBytes = QByteArray("\x00\x01tl\xff", 5);
    written.waveTexts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    written.rainbow = std::make_unique<TRainbowConfig>();
    written.rainbow->sensitivity = 0.25f;
    written.rainbow->filter = 7;
    written.rainbow->overlayRegions = true;

    TWaveMemento read;
    WaveMementoReadArchive(WaveMementoArchive(written), read);
    ASSERT_NE(viewOf(read), nullptr);
    EXPECT_EQ(viewOf(read)->mainHeight, 333);
    EXPECT_TRUE(viewOf(read)->synchronised);
    EXPECT_EQ(read.selectionFirst, 4'000'000'000);
    EXPECT_EQ(read.selectionLast, 5'000'000'001);
    EXPECT_EQ(read.editChannelMask, 0x8000'0000'0000'0005u) << "the mask keeps all 64 bits";
    EXPECT_EQ(read.cursor, 6'000'000'002);
    EXPECT_EQ(WaveMementoFakeValues(read.viewSnapshots), (QList<int32_t>{7, 0, 42}));
    EXPECT_EQ(read.waveBytes, written.waveBytes);
    for (const QString& text : read.waveTexts)
        EXPECT_TRUE(text.isEmpty()) << "the texts only travel in memory";
    ASSERT_TRUE(read.rainbow);
    EXPECT_EQ(read.rainbow->compare(*written.rainbow), 0);
}

TEST_F(WaveMementoTest, KeysAndSectionsAsStored)
{
    TWaveMemento memento;
    memento.viewSnapshots = {WaveMementoFakeSnapshot(1), WaveMementoFakeSnapshot(2)};
    const QByteArray bytes = WaveMementoArchive(memento);
    TArchiveDeserializer reader(0, bytes, false, false);
    EXPECT_EQ(reader.archiveName(), QByteArray("MementoWave"));
    const TArchiveReadSection state(reader, "sta");
    ASSERT_TRUE(state.exists());
    for (const char* key : {"dat", "lft", "rig", "car", "cch", "snp", "tl"})
        EXPECT_TRUE(reader.hasKey(key)) << key;
    for (const char* key : {"sdc", "rbw"})
        EXPECT_FALSE(reader.hasKey(key)) << key << ": written only when present";
    {
        const TArchiveReadSection data(reader, "dat");
        EXPECT_TRUE(reader.hasKey("mvh")) << "the window's fields lie directly in \"dat\"";
    }
    const TArchiveReadSection list(reader, "snp");
    EXPECT_EQ(reader.readInt(-1, "cnt"), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(reader.hasKey(TArchiveKey("itm", i))) << i;
}

TEST_F(WaveMementoTest, WithoutWindowPartNoDatSection)
{
    WaveMementoHooks().createViewMemento = nullptr;
    const QByteArray bytes = WaveMementoArchive(TWaveMemento());
    TArchiveDeserializer reader(0, bytes, false, false);
    const TArchiveReadSection state(reader, "sta");
    EXPECT_FALSE(reader.hasKey("dat"));
}

// Each archive lacks some keys; the missing ones keep the defaults.
TEST_F(WaveMementoTest, MissingKeysKeepTheDefaults)
{
    struct Case
    {
        const char* name;
        std::function<void(TArchiveSerializer&)> content;
        int64_t first, last;
        uint64_t mask;
        int64_t cursor;
    };
    const Case cases[] = {
        {"empty section", [](TArchiveSerializer&) {}, 0, -1, 3u, 0},
        {"no \"car\"",
         [](TArchiveSerializer& writer) {
             writer.writeInt64(10, "lft");
             writer.writeInt64(20, "rig");
             writer.writeInt64(15, "cch");
         },
         10, 20, 3u, 15},
        {"a 32-bit \"car\" of an older file",
         [](TArchiveSerializer& writer) { writer.writeUInt32(0x8000'0001u, "car"); }, 0, -1, 0x8000'0001u, 0},
        {"only the cursor", [](TArchiveSerializer& writer) { writer.writeInt64(99, "cch"); }, 0, -1, 3u, 99},
    };
    for (const Case& c : cases) {
        TArchiveSerializer writer(0, QByteArrayLiteral("MementoWave"));
        {
            const TArchiveWriteSection state(writer, "sta");
            c.content(writer);
        }
        TWaveMemento read;
        WaveMementoReadArchive(writer.data(), read);
        EXPECT_EQ(read.selectionFirst, c.first) << c.name;
        EXPECT_EQ(read.selectionLast, c.last) << c.name;
        EXPECT_EQ(read.editChannelMask, c.mask) << c.name;
        EXPECT_EQ(read.cursor, c.cursor) << c.name;
        EXPECT_TRUE(read.viewSnapshots.isEmpty()) << c.name;
        EXPECT_FALSE(read.rainbow) << c.name;
        EXPECT_EQ(viewOf(read)->mainHeight, 200) << c.name;
    }
}

// Snapshot lists as stored: the current form, the older one, unreadable
// and missing records, damaged counts.
TEST_F(WaveMementoTest, SnapshotRecordsReadOneByOne)
{
    struct Case
    {
        const char* name;
        const char* countKey;
        const char* recordKey;
        int32_t count;
        QList<int32_t> stored; // -1: a record that cannot be read; -2: no record
        QList<int32_t> expected;
    };
    const Case cases[] = {
        {"current form", "cnt", "itm", 3, {5, 6, 7}, {5, 6, 7}},
        {"older form", "Siz", "E", 2, {8, 9}, {8, 9}},
        {"unreadable record dropped", "cnt", "itm", 3, {1, -1, 3}, {1, 3}},
        {"missing record dropped", "cnt", "itm", 3, {1, -2, 3}, {1, 3}},
        {"count beyond the records", "cnt", "itm", std::numeric_limits<int32_t>::max(), {4, 5}, {4, 5}},
        {"negative count", "cnt", "itm", -5, {4, 5}, {}},
        {"count below the records", "cnt", "itm", 1, {4, 5}, {4}},
    };
    for (const Case& c : cases) {
        TArchiveSerializer writer(0, QByteArrayLiteral("MementoWave"));
        {
            const TArchiveWriteSection state(writer, "sta");
            const TArchiveWriteSection list(writer, "snp");
            writer.writeInt(c.count, c.countKey);
            for (int32_t i = 0; i < int32_t(c.stored.size()); ++i) {
                if (c.stored[i] == -2)
                    continue;
                const TArchiveWriteSection record(writer, TArchiveKey(c.recordKey, i));
                if (c.stored[i] >= 0)
                    writer.writeInt(c.stored[i], "val");
            }
        }
        TWaveMemento read;
        WaveMementoReadArchive(writer.data(), read);
        EXPECT_EQ(WaveMementoFakeValues(read.viewSnapshots), c.expected) << c.name;
    }
}

TEST_F(WaveMementoTest, SnapshotsWithoutTheWindowLayerAreNeitherWrittenNorRead)
{
    TWaveMemento written;
    written.viewSnapshots = {WaveMementoFakeSnapshot(1)};
    const QByteArray withRecords = WaveMementoArchive(written);

    WaveMementoHooks().writeSnapshot = nullptr;
    WaveMementoHooks().readSnapshot = nullptr;
    {
        TArchiveDeserializer reader(0, WaveMementoArchive(written), false, false);
        const TArchiveReadSection state(reader, "sta");
        const TArchiveReadSection list(reader, "snp");
        EXPECT_EQ(reader.readInt(-1, "cnt"), 0) << "the count says what follows";
    }
    TWaveMemento read;
    WaveMementoReadArchive(withRecords, read);
    EXPECT_TRUE(read.viewSnapshots.isEmpty());
}

// --------------------------------------------------------------- the wave

class WaveMementoFileTest : public WaveMementoTest
{
protected:
    void SetUp() override
    {
        WaveMementoTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_saveSettings = Wave::Preferences().saveWaveSettings;
        m_headless = HeadlessRun;
        Wave::Preferences().saveWaveSettings = true;
        HeadlessRun = false;
        m_type = std::make_unique<TWaveMetaDocument>();
        m_wave = open(2, 1000);
    }
    void TearDown() override
    {
        m_wave = TRetainPtr<TWave>();
        m_file.reset();
        m_type.reset();
        Wave::Preferences().saveWaveSettings = m_saveSettings;
        HeadlessRun = m_headless;
        WaveMementoTest::TearDown();
    }

    TRetainPtr<TWave> open(int32_t channels, int64_t frames)
    {
        TAudioFileOpenOptions options;
        options.path = WaveFiles::WriteWav(m_folder.filePath(QStringLiteral("take.wav")), channels, frames);
        m_file = OpenAudioFile(options);
        EXPECT_TRUE(m_file);
        return TWave::createFromAudioFile(m_type.get(), m_file);
    }

    QString audioPath() const { return m_folder.filePath(QStringLiteral("take.wav")); }
    QString mementoPath() const { return m_type->mementoFilePath(audioPath(), kCompanionWhereToWrite); }

    // What the document manager does before it opens the file again.
    TDocMementoPtr readBack() const
    {
        TDocMementoPtr memento = m_type->createMemento();
        if (!RestoreMementoFromFile(*memento, mementoPath(), m_type->mementoKey(), audioPath()))
            return {};
        return memento;
    }

    void writeFile(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(mementoPath()).absolutePath()));
        QFile file(mementoPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir m_folder;
    bool m_saveSettings = true;
    bool m_headless = false;
    std::unique_ptr<TWaveMetaDocument> m_type;
    std::shared_ptr<TAudioFile> m_file;
    TRetainPtr<TWave> m_wave;
};

TEST_F(WaveMementoFileTest, CapturesTheWaveAndWhatItsLastMementoCarried)
{
    TWaveEditState& state = m_wave->waveEditState();
    state.selectionFirst = 100;
    state.selectionLast = 199;
    state.cursor = 150;
    state.focusedChannels = 2;
    auto given = std::make_shared<TWaveMemento>();
    given->viewSnapshots = {WaveMementoFakeSnapshot(3)};
    given->waveBytes = "bytes";
    given->waveTexts[1] = QStringLiteral("second");
    given->rainbow = std::make_unique<TRainbowConfig>();
    given->rainbow->filter = 4;
    given->selectionFirst = 100;
    given->selectionLast = 199;
    given->cursor = 150;
    given->editChannelMask = 2;
    ASSERT_TRUE(m_wave->doc_restoreMemento(given));

    WaveMementoHooks().captureViewMemento = [](const TWave&) {
        auto view = std::make_unique<WaveMementoTestView>();
        view->mainHeight = 321;
        return std::unique_ptr<AViewMemento>(std::move(view));
    };
    const auto captured = std::dynamic_pointer_cast<TWaveMemento>(m_wave->doc_createMemento());
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->selectionFirst, 100);
    EXPECT_EQ(captured->selectionLast, 199);
    EXPECT_EQ(captured->cursor, 150);
    EXPECT_EQ(captured->editChannelMask, 2u);
    ASSERT_NE(viewOf(*captured), nullptr);
    EXPECT_EQ(viewOf(*captured)->mainHeight, 321) << "the window's own layout";
    EXPECT_EQ(WaveMementoFakeValues(captured->viewSnapshots), QList<int32_t>{3});
    EXPECT_EQ(captured->waveBytes, QByteArray("bytes"));
    EXPECT_EQ(captured->waveTexts[1], QStringLiteral("second"));
    ASSERT_TRUE(captured->rainbow);
    EXPECT_NE(captured->rainbow.get(), given->rainbow.get()) << "a copy";
    EXPECT_EQ(captured->rainbow->filter, 4);
}

// A stored state from before the file changed is corrected when applied.
TEST_F(WaveMementoFileTest, ApplyingCorrectsWhatTheFileNoLongerHas)
{
    struct Case
    {
        const char* name;
        int64_t first, last, cursor;
        uint64_t mask;
        int64_t expectedFirst, expectedLast, expectedCursor;
        uint64_t expectedMask;
    };
    const Case cases[] = {
        {"inside the file", 10, 500, 20, 1u, 10, 500, 20, 1u},
        {"cursor at the end", 0, -1, 1000, 3u, 0, -1, 1000, 3u},
        {"selection past the end", 900, 1000, 5, 3u, 0, -1, 5, 3u},
        {"negative start", -4, 10, 5, 3u, 0, -1, 5, 3u},
        {"reversed range", 50, 40, 5, 3u, 0, -1, 5, 3u},
        {"cursor past the end", 0, -1, 1001, 3u, 0, -1, 0, 3u},
        {"negative cursor", 0, -1, -1, 3u, 0, -1, 0, 3u},
        {"channels the file lacks are dropped", 0, -1, 0, 0xF2u, 0, -1, 0, 2u},
        {"no channel of the file: all", 0, -1, 0, 0x30u, 0, -1, 0, 3u},
    };
    for (const Case& c : cases) {
        auto memento = std::make_shared<TWaveMemento>();
        memento->selectionFirst = c.first;
        memento->selectionLast = c.last;
        memento->cursor = c.cursor;
        memento->editChannelMask = c.mask;
        ASSERT_TRUE(m_wave->doc_restoreMemento(memento)) << c.name;
        const TAudioEditState& state = *m_wave->editState();
        EXPECT_EQ(state.selectionFirst, c.expectedFirst) << c.name;
        EXPECT_EQ(state.selectionLast, c.expectedLast) << c.name;
        EXPECT_EQ(state.cursor, c.expectedCursor) << c.name;
        EXPECT_EQ(state.focusedChannels, c.expectedMask) << c.name;
    }
}

TEST_F(WaveMementoFileTest, WrittenFileReadsBackThroughTheDocumentType)
{
    TWaveEditState& state = m_wave->waveEditState();
    state.selectionFirst = 10;
    state.selectionLast = 20;
    state.cursor = 30;
    state.focusedChannels = 1;
    ASSERT_EQ(WriteWaveMementoFile(*m_wave), EWaveMementoFileResult::Written);
    ASSERT_TRUE(QFileInfo::exists(mementoPath()));
    EXPECT_TRUE(mementoPath().endsWith(QStringLiteral(".vs"))) << mementoPath().toStdString();
    EXPECT_EQ(m_type->variantName(audioPath(), 2), mementoPath()) << "where the document manager looks";
    {
        TArchiveDeserializer reader(0, mementoPath(), true, false);
        EXPECT_EQ(reader.archiveName(), QByteArray("MementoWave"));
        EXPECT_TRUE(reader.hasKey("sta"));
    }

    const auto memento = std::dynamic_pointer_cast<TWaveMemento>(readBack());
    ASSERT_TRUE(memento);
    EXPECT_EQ(memento->selectionFirst, 10);
    EXPECT_EQ(memento->selectionLast, 20);
    EXPECT_EQ(memento->cursor, 30);
    EXPECT_EQ(memento->editChannelMask, 1u);

    const TRetainPtr<TWave> reopened = open(2, 1000);
    ASSERT_TRUE(reopened->doc_restoreMemento(memento));
    EXPECT_EQ(reopened->editState()->selectionFirst, 10);
    EXPECT_EQ(reopened->editState()->cursor, 30);
    EXPECT_EQ(reopened->editState()->focusedChannels, 1u);
}

TEST_F(WaveMementoFileTest, ClosingWritesNothingWhenItShouldNot)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"settings not saved", [] { Wave::Preferences().saveWaveSettings = false; }},
        {"no user interface", [] { HeadlessRun = true; }},
        {"switched off for the type", [this] { m_type->setNoAncillaryFile(true); }},
        {"untitled file",
         [this] { m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, 2, 44100)); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(WriteWaveMementoFile(*m_wave), EWaveMementoFileResult::Skipped) << c.name;
        EXPECT_FALSE(QFileInfo::exists(mementoPath())) << c.name;
        Wave::Preferences().saveWaveSettings = true;
        HeadlessRun = false;
        m_type->setNoAncillaryFile(false);
        m_wave = open(2, 1000);
    }
}

TEST_F(WaveMementoFileTest, UnwritableFileIsAFailure)
{
    // A folder in the file's place: the archive cannot be renamed over it.
    ASSERT_TRUE(QDir().mkpath(mementoPath()));
    EXPECT_EQ(WriteWaveMementoFile(*m_wave), EWaveMementoFileResult::Failed);
}

// Damaged ancillary files are dropped whole: no memento, nothing crashes.
TEST_F(WaveMementoFileTest, DamagedFileGivesNoMemento)
{
    TWaveMemento good;
    good.selectionFirst = 1;
    good.selectionLast = 2;
    good.viewSnapshots = {WaveMementoFakeSnapshot(1), WaveMementoFakeSnapshot(2)};
    const QByteArray bytes = WaveMementoArchive(good);
    ASSERT_GT(bytes.size(), 16);

    struct Case
    {
        QString name;
        QByteArray content;
    };
    std::vector<Case> cases = {
        {QStringLiteral("garbage"), QByteArray(300, '\x5a')},
        {QStringLiteral("empty"), QByteArray()},
    };
    // The reader ends what it loads with a NUL of its own, so a file cut by
    // only its last (zero) byte reads whole; these cuts reach the records.
    const qsizetype recorded = qFromLittleEndian<quint32>(bytes.constData() + 8);
    ASSERT_LE(recorded, bytes.size());
    for (qsizetype length : {qsizetype(1), qsizetype(8), recorded / 2, recorded - 16})
        cases.push_back({QStringLiteral("truncated to %1").arg(length), bytes.left(length)});
    {
        TArchiveSerializer foreign(0, QByteArrayLiteral("MementoMontage"));
        {
            const TArchiveWriteSection state(foreign, "sta");
            good.write(foreign);
        }
        cases.push_back({QStringLiteral("foreign identifier"), foreign.data()});
    }
    {
        TArchiveSerializer wrongSection(0, QByteArrayLiteral("MementoWave"));
        {
            const TArchiveWriteSection state(wrongSection, "win");
            good.write(wrongSection);
        }
        cases.push_back({QStringLiteral("wrong section"), wrongSection.data()});
    }
    {
        QByteArray flipped = bytes;
        for (qsizetype i = 8; i < flipped.size(); i += 7)
            flipped[i] = char(flipped[i] ^ 0xA5);
        cases.push_back({QStringLiteral("bytes changed"), flipped});
    }

    for (const Case& c : cases) {
        writeFile(c.content);
        EXPECT_FALSE(readBack()) << c.name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(mementoPath())) << "left as it is";
    }

    writeFile(bytes);
    const auto intact = std::dynamic_pointer_cast<TWaveMemento>(readBack());
    ASSERT_TRUE(intact) << "the undamaged file reads";
    EXPECT_EQ(intact->selectionLast, 2);
}

} // namespace
