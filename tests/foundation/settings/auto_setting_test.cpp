// Settings groups: list order, loading and saving by kind, the settings file
// and what a damaged, foreign or test-mode run does to it.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/exception.h"
#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"
#include "tests/support/fresh_process.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kGeneral = "Preferences/General.dat";

// What the groups of a test did, in order.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

void Record(const std::string& event)
{
    Events().push_back(event);
}

// Moves the process's own groups aside, so that a test sees only its groups,
// and puts them back afterwards.
class TGroupIsolation
{
public:
    TGroupIsolation()
    {
        if (TFlexList<TAutoSetting>* list = AutoSettingList())
            parked.appendAll(*list);
        Events().clear();
    }
    ~TGroupIsolation()
    {
        if (TFlexList<TAutoSetting>* list = AutoSettingList()) {
            list->removeAll();
            list->appendAll(parked);
        }
    }
    TGroupIsolation(const TGroupIsolation&) = delete;
    TGroupIsolation& operator=(const TGroupIsolation&) = delete;

private:
    TFlexList<TAutoSetting> parked;
};

// Records its hooks and, as a section group, its read and write.
class TRecordingGroup : public TAutoSetting
{
public:
    TRecordingGroup(int32_t sortKey, const char* name, int32_t kind)
        : TAutoSetting(sortKey, name, kind)
    {
    }
    void read(TArchiveDeserializer&) override { Record("read " + name.toStdString()); }
    void write(TArchiveSerializer&) override { Record("write " + name.toStdString()); }
    void loadHook(TArchiveDeserializer* reader) override
    {
        Record("loadHook " + name.toStdString() + (reader ? " archive" : " none"));
    }
    void saveHook(bool force, TArchiveSerializer* writer) override
    {
        Record("saveHook " + name.toStdString() + (force ? " force" : "") + (writer ? " archive" : " none"));
    }
};

// A section group with two values; its static values are the defaults.
class TValueGroup : public TAutoSetting
{
public:
    explicit TValueGroup(const char* name, int32_t sortKey = 200)
        : TAutoSetting(sortKey, name, 7)
    {
    }
    void read(TArchiveDeserializer& reader) override
    {
        ++reads;
        number = reader.readInt(number, "num");
        text = reader.readString(text, "txt");
        if (throwOnRead == 1)
            throw TException(QStringLiteral("broken"), 0);
        if (throwOnRead == 2)
            throw std::runtime_error("broken");
    }
    void write(TArchiveSerializer& writer) override
    {
        writer.writeInt(number, "num");
        writer.writeString(text, "txt");
    }

    int reads = 0;
    int throwOnRead = 0;
    qint32 number = 5;
    QString text = QStringLiteral("static");
};



// Sets a test mode for its lifetime.
class TTestModeRun
{
public:
    TTestModeRun() { SetRunModeFromFirstArgument(u"--unit_test"); }
    ~TTestModeRun() { SetRunModeFromFirstArgument(u""); }
};

class AutoSettings : public ::testing::Test
{
protected:
    QString folder() const { return dir.path(); }
    QString general() const { return dir.filePath(kGeneral); }

    TGroupIsolation isolation;
    QTemporaryDir dir;
};

// ---------------------------------------------------------------- order

struct TOrderCase
{
    const char* label;
    std::vector<std::pair<int32_t, const char*>> registered; // sort key, name; kind 7
    std::vector<int32_t> kindOverride;                       // per group; 0 keeps kind 7
    std::vector<std::string> listed;
};

TEST_F(AutoSettings, ListOrderIsSortKeyThenKindOneThenName)
{
    const std::vector<TOrderCase> cases = {
        {"sort keys", {{200, "A"}, {100, "B"}, {102, "C"}}, {}, {"B", "C", "A"}},
        {"names in byte order", {{200, "Beta"}, {200, "Alpha"}, {200, "alpha"}}, {}, {"Alpha", "Beta", "alpha"}},
        {"kind 1 first", {{200, "Alpha"}, {200, "Zulu"}}, {0, 1}, {"Zulu", "Alpha"}},
        {"lower key beats kind 1", {{200, "Hook"}, {100, "Late"}}, {1, 0}, {"Late", "Hook"}},
        {"high bytes after ASCII", {{200, "\xC3\xA9t\xC3\xA9"}, {200, "zz"}}, {}, {"zz", "\xC3\xA9t\xC3\xA9"}},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.label);
        TGroupIsolation inner;
        std::vector<std::unique_ptr<TRecordingGroup>> groups;
        for (size_t i = 0; i < c.registered.size(); ++i) {
            const int32_t kind = i < c.kindOverride.size() && c.kindOverride[i] ? c.kindOverride[i] : 7;
            groups.push_back(std::make_unique<TRecordingGroup>(c.registered[i].first, c.registered[i].second, kind));
        }
        std::vector<std::string> listed;
        for (TAutoSetting* g = AutoSettingList()->head(); g; g = TFlexList<TAutoSetting>::next(g))
            listed.push_back(g->name.toStdString());
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(AutoSettings, EqualGroupsKeepRegistrationOrder)
{
    TValueGroup first("Same");
    TValueGroup second("Same");
    TValueGroup third("Same");
    const TFlexList<TAutoSetting>& list = *AutoSettingList();
    EXPECT_EQ(list.elementAt(0), &first);
    EXPECT_EQ(list.elementAt(1), &second);
    EXPECT_EQ(list.elementAt(2), &third);
}

TEST_F(AutoSettings, UnnamedGroupIsListedAsPlaceholder)
{
    TRecordingGroup unnamed(200, "", 7);
    TRecordingGroup nullName(200, nullptr, 4);
    EXPECT_EQ(unnamed.name, "M____");
    EXPECT_EQ(nullName.name, "M____");
    EXPECT_EQ(AutoSettingList()->count(), 2);
    EXPECT_TRUE(AutoSettingList()->list.flags & 0x2) << "the settings list carries bit 1";
    EXPECT_FALSE(AutoSettingList()->ownsItems());
}

TEST_F(AutoSettings, ConstructorsSetKindAndFlags)
{
    TRecordingGroup hooks(200, "Hooks", 1);
    TRecordingGroup section(200, "Section", 7);
    TAutoSetting ownFile(200, "Own", TAutoSetting::TArchiveReadCallback(nullptr),
                         TAutoSetting::TArchiveWriteCallback(nullptr), "Own", "Preferences/Own.dat", "Own file",
                         TAutoSetting::LoadAtStart);
    TAutoSetting xmlFile(200, "Xml", TAutoSetting::TArchiveReadCallback(nullptr),
                         TAutoSetting::TArchiveWriteCallback(nullptr), "Xml", "Preferences/Xml.dat", "", 0x21);
    TAutoSetting callbacks(200, "Callbacks", TAutoSetting::TFileCallback(nullptr), nullptr, "Cb",
                           "Presets/Cb/Recents.dat", "Cb", 5);

    const struct
    {
        const TAutoSetting& group;
        int32_t kind;
        uint32_t flags;
    } cases[] = {
        {hooks, 1, 0}, {section, 7, 0x10}, {ownFile, 3, 0x11}, {xmlFile, 3, 0x21}, {callbacks, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.name.constData());
        EXPECT_EQ(c.group.kind, c.kind);
        EXPECT_EQ(c.group.flags, c.flags);
        EXPECT_FALSE(c.group.modified);
        EXPECT_EQ(c.group.owner, nullptr);
    }
    EXPECT_EQ(ownFile.key, "Own");
    EXPECT_EQ(ownFile.path, "Preferences/Own.dat");
    EXPECT_EQ(ownFile.title, "Own file");
}

TEST_F(AutoSettings, LoadsFirstToLastAndSavesLastToFirst)
{
    TRecordingGroup late(200, "Late", 7);
    TRecordingGroup early(100, "Early", 7);
    TRecordingGroup middle(102, "Middle", 4);

    LoadAutoSettings(folder(), kGeneral);
    SaveAutoSettings(folder(), kGeneral);

    const std::vector<std::string> expected = {
        "read Early",       "loadHook Middle archive", "read Late",
        "write Late",       "saveHook Middle archive", "write Early",
    };
    EXPECT_EQ(Events(), expected);
}

TEST_F(AutoSettings, ScopeCallsHooksOfKindOneOnly)
{
    ExpectInFreshProcess([] {
        TGroupIsolation isolation;
        TRecordingGroup second(200, "Second", 1);
        TRecordingGroup first(100, "First", 1);
        TRecordingGroup other(100, "Other", 4);
        TRecordingGroup section(100, "Section", 7);
        BeginSettingsScope();
        EndSettingsScope();
        const std::vector<std::string> expected = {
            "loadHook First none",
            "loadHook Second none",
            "saveHook Second none",
            "saveHook First none",
        };
        if (Events() != expected)
            return std::string("wrong hook calls");
        if (AutoSettingList() != nullptr)
            return std::string("the list outlived the scope");
        // Saving without any list writes nothing.
        QTemporaryDir dir;
        SaveAutoSettings(dir.path(), kGeneral);
        if (QFileInfo::exists(dir.filePath(kGeneral)))
            return std::string("saved without groups");
        return std::string();
    });
}

// ---------------------------------------------------------------- the settings file

TEST_F(AutoSettings, SettingsFileHoldsOneSectionPerSectionGroup)
{
    TValueGroup alpha("Alpha");
    TValueGroup beta("Beta", 100);
    TRecordingGroup hooks(200, "Hooks", 4);
    alpha.number = 17;
    alpha.text = QStringLiteral("Grüße ☃");
    beta.number = -3;

    {
        TAutoSettingsHolder holder(folder(), kGeneral);
    }

    TArchiveDeserializer reader(0, general(), true, true);
    EXPECT_TRUE(reader.valid());
    EXPECT_EQ(reader.archiveName(), "GlobalObjects");
    EXPECT_TRUE(reader.hasKey("Alpha"));
    EXPECT_TRUE(reader.hasKey("Beta"));
    EXPECT_FALSE(reader.hasKey("Hooks")) << "a hook group that writes nothing leaves no section";
    {
        TArchiveReadSection section(reader, "Alpha");
        ASSERT_TRUE(section.exists());
        EXPECT_EQ(reader.readInt(0, "num"), 17);
    }

    // A new run starts from the static values and gets the stored ones.
    alpha.number = 5;
    alpha.text = QStringLiteral("static");
    beta.number = 5;
    LoadAutoSettings(folder(), kGeneral);
    EXPECT_EQ(alpha.number, 17);
    EXPECT_EQ(alpha.text, QStringLiteral("Grüße ☃"));
    EXPECT_EQ(beta.number, -3);
    EXPECT_EQ(alpha.folder, folder());
}

TEST_F(AutoSettings, MissingFileGivesEveryGroupItsDefaults)
{
    TValueGroup group("Group");
    TRecordingGroup hooks(200, "Hooks", 4);
    LoadAutoSettings(folder(), kGeneral);
    EXPECT_EQ(group.reads, 1);
    EXPECT_EQ(group.number, 5);
    EXPECT_EQ(Events(), std::vector<std::string>{"loadHook Hooks archive"});
    EXPECT_FALSE(QFileInfo::exists(general())) << "loading creates nothing";
}

TEST_F(AutoSettings, AbsentSectionStillCallsReadWithItsDefaults)
{
    {
        TValueGroup other("Other");
        SaveAutoSettings(folder(), kGeneral);
    }
    AutoSettingList()->removeAll();
    TValueGroup group("Group");
    group.number = 42;
    LoadAutoSettings(folder(), kGeneral);
    EXPECT_EQ(group.reads, 1);
    EXPECT_EQ(group.number, 42);
    EXPECT_EQ(group.text, "static");
}

TEST_F(AutoSettings, ReadsAnXmlSettingsFile)
{
    TValueGroup group("Group");
    group.number = 77;
    TArchiveSerializer writer(1, "GlobalObjects");
    group.save(false, &writer);
    ASSERT_TRUE(Put(general(), writer.data()));
    group.number = 5;
    LoadAutoSettings(folder(), kGeneral);
    EXPECT_EQ(group.number, 77);
}

QByteArray ValidSettingsFile(const QString& folder)
{
    TValueGroup group("Group");
    group.number = 99;
    SaveAutoSettings(folder, kGeneral);
    AutoSettingList()->removeAll();
    return ReadAll(QDir(folder).filePath(kGeneral));
}

TEST_F(AutoSettings, DamagedOrForeignFileKeepsStaticValues)
{
    const QByteArray valid = ValidSettingsFile(folder());
    ASSERT_GT(valid.size(), 44);
    TArchiveSerializer foreignWriter(0, "KorvaneAudioMontage12.0");
    {
        TArchiveWriteSection section(foreignWriter, "Group");
        foreignWriter.writeInt(99, "num");
    }
    QByteArray crcBroken = valid;
    crcBroken[crcBroken.size() - 5] = char(crcBroken[crcBroken.size() - 5] ^ 0x40);
    QByteArray sizeTooLarge = valid;
    sizeTooLarge[11] = char(0x7F);

    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"truncated head", valid.left(10)},
        {"truncated records", valid.left(valid.size() / 2)},
        {"checksum broken", crcBroken},
        {"recorded size beyond the data", sizeTooLarge},
        {"garbage", QByteArray(300, '\xA5')},
        {"foreign archive", foreignWriter.data()},
        {"xml without tags", QByteArray("<?xml version=\"1.0\"?> no tags")},
        {"xml of another archive", QByteArray("<?xml version=\"1.0\"?>\r\n<Other>\r\n\t<Group>\r\n\t\t<num>99</num>\r\n"
                                              "\t</Group>\r\n</Other>\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(Put(general(), c.bytes));
        TGroupIsolation inner;
        TValueGroup group("Group");
        TValueGroup second("Second");
        TRecordingGroup hooks(200, "Hooks", 4);
        TRecordingGroup hook1(200, "Start", 1);
        hook1.flags = TAutoSetting::LoadAtStart;
        EXPECT_NO_THROW(LoadAutoSettings(folder(), kGeneral));
        EXPECT_EQ(group.reads, 0) << "no section group is loaded";
        EXPECT_EQ(group.number, 5);
        EXPECT_EQ(second.reads, 0);
        const std::vector<std::string> expected = {"loadHook Start none", "loadHook Hooks none"};
        EXPECT_EQ(Events(), expected) << "hook groups are called without archive";
    }
}

TEST_F(AutoSettings, GroupWhoseReadThrowsIsSkipped)
{
    ValidSettingsFile(folder());
    for (int throwKind : {1, 2}) {
        SCOPED_TRACE(throwKind);
        TGroupIsolation inner;
        TValueGroup before("Before", 100);
        TValueGroup group("Group");
        TValueGroup after("ZAfter", 300);
        group.throwOnRead = throwKind;
        EXPECT_NO_THROW(LoadAutoSettings(folder(), kGeneral));
        EXPECT_EQ(before.reads, 1);
        EXPECT_EQ(after.reads, 1);
        EXPECT_EQ(group.number, 99) << "values read before the failure stay";
    }
}

TEST_F(AutoSettings, GroupWhoseWriteThrowsDoesNotStopTheOthers)
{
    class TThrowingWriter : public TValueGroup
    {
    public:
        using TValueGroup::TValueGroup;
        void write(TArchiveSerializer&) override { throw TException(QStringLiteral("full"), 112); }
    };
    TValueGroup first("First");
    TThrowingWriter broken("Middle");
    TValueGroup last("Last");
    first.number = 1;
    last.number = 3;
    EXPECT_NO_THROW(SaveAutoSettings(folder(), kGeneral));

    TArchiveDeserializer reader(0, general(), true, true);
    for (const char* name : {"First", "Last"}) {
        TArchiveReadSection section(reader, name);
        EXPECT_TRUE(section.exists()) << name;
    }
}

TEST_F(AutoSettings, TestModeLeavesTheSettingsFileAsItWas)
{
    const QByteArray before = ValidSettingsFile(folder());
    const QDateTime modified = QFileInfo(general()).lastModified();
    {
        TTestModeRun testMode;
        TValueGroup group("Group");
        TRecordingGroup hooks(200, "Hooks", 4);
        {
            TAutoSettingsHolder holder(folder(), kGeneral);
            EXPECT_EQ(group.number, 99);
            group.number = 1234;
        }
        EXPECT_EQ(Events(), (std::vector<std::string>{"loadHook Hooks archive", "saveHook Hooks archive"}))
            << "groups still save; only the file is not written";
        AutoSettingList()->removeAll();
    }
    EXPECT_EQ(ReadAll(general()), before);
    EXPECT_EQ(QFileInfo(general()).lastModified(), modified);

    // Nor is a missing file created.
    QTemporaryDir empty;
    {
        TTestModeRun testMode;
        TValueGroup group("Group");
        TAutoSettingsHolder holder(empty.path(), kGeneral);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(empty.path()).filePath(kGeneral)));
}

TEST_F(AutoSettings, EmptyPathIsNeverWritten)
{
    TValueGroup group("Group");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    SaveAutoSettings(QString(), QString());
    QDir::setCurrent(current);
    EXPECT_EQ(group.number, 5);
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

// ---------------------------------------------------------------- groups with files of their own

struct TOwnFileState
{
    int reads = 0;
    int writes = 0;
    qint32 value = 1;
    std::vector<std::string> paths;
};

TOwnFileState& OwnFile()
{
    static TOwnFileState state;
    return state;
}

void ReadOwnFile(TArchiveDeserializer& reader)
{
    ++OwnFile().reads;
    OwnFile().value = reader.readInt(OwnFile().value, "val");
}

void WriteOwnFile(TArchiveSerializer& writer)
{
    ++OwnFile().writes;
    writer.writeInt(OwnFile().value, "val");
}

void ReadByPath(const TPath& path, TAutoSetting&)
{
    OwnFile().paths.push_back("read " + path.toSystemPath().toStdString());
}

void WriteByPath(const TPath& path, TAutoSetting&)
{
    OwnFile().paths.push_back("write " + path.toSystemPath().toStdString());
}

class OwnFileGroups : public AutoSettings
{
protected:
    OwnFileGroups() { OwnFile() = TOwnFileState(); }
    QString timeCode() const { return dir.filePath("Preferences/Style/TimeCode.dat"); }
};

TEST_F(OwnFileGroups, ArchiveFileRoundTripInBothForms)
{
    for (uint32_t form : {uint32_t(TAutoSetting::BinaryFile), uint32_t(TAutoSetting::XmlFile)}) {
        SCOPED_TRACE(form);
        TGroupIsolation inner;
        QFile::remove(timeCode());
        TAutoSetting group(200, "TimeCodeStyle", &ReadOwnFile, &WriteOwnFile, "TimeCodeStyle",
                           "Preferences/Style/TimeCode.dat", "Timecode style", TAutoSetting::LoadAtStart | form);
        LoadAutoSettings(folder(), kGeneral);
        EXPECT_FALSE(QFileInfo::exists(timeCode()));

        OwnFile().value = 31;
        group.modified = true;
        group.save(false, nullptr);
        EXPECT_FALSE(group.modified);
        const QByteArray bytes = ReadAll(timeCode());
        EXPECT_EQ(bytes.startsWith("<?xml"), form == TAutoSetting::XmlFile);

        TArchiveDeserializer stored(0, timeCode(), true, true);
        EXPECT_EQ(stored.archiveName(), "TimeCodeStyle");
        EXPECT_TRUE(stored.hasKey("bas"));

        OwnFile().value = 1;
        group.modified = true;
        LoadAutoSettings(folder(), kGeneral);
        EXPECT_EQ(OwnFile().value, 31);
        EXPECT_FALSE(group.modified) << "loading clears the modified flag";
    }
}

TEST_F(OwnFileGroups, ForeignOrIncompleteFileKeepsValues)
{
    TArchiveSerializer otherName(0, "SomethingElse");
    {
        TArchiveWriteSection section(otherName, "bas");
        otherName.writeInt(31, "val");
    }
    TArchiveSerializer noBase(0, "TimeCodeStyle");
    noBase.writeInt(31, "val");
    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"other archive name", otherName.data()},
        {"no section bas", noBase.data()},
        {"damaged", QByteArray("LE\0\0garbage", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TGroupIsolation inner;
        ASSERT_TRUE(Put(timeCode(), c.bytes));
        TValueGroup section("Section");
        TAutoSetting group(200, "TimeCodeStyle", &ReadOwnFile, &WriteOwnFile, "TimeCodeStyle",
                           "Preferences/Style/TimeCode.dat", "Timecode style", 17);
        OwnFile().reads = 0;
        EXPECT_NO_THROW(LoadAutoSettings(folder(), kGeneral));
        EXPECT_EQ(OwnFile().reads, 0);
        EXPECT_EQ(OwnFile().value, 1);
        EXPECT_EQ(section.reads, 1) << "the other groups load";
    }
}

TEST_F(OwnFileGroups, WrittenOnlyWhenModifiedOrForced)
{
    struct TCase
    {
        const char* label;
        uint32_t flags;
        bool modified;
        bool written;
    };
    const TCase cases[] = {
        {"neither modified nor forced", TAutoSetting::SaveAtExit, false, false},
        {"modified", TAutoSetting::SaveAtExit, true, true},
        {"always saved", TAutoSetting::AlwaysSave, false, true},
        {"modified but not saved at exit", TAutoSetting::LoadAtStart, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        TGroupIsolation inner;
        OwnFile() = TOwnFileState();
        QDir(dir.filePath("Presets")).removeRecursively();
        QDir(dir.filePath("Preferences")).removeRecursively();
        TAutoSetting archiveGroup(200, "TimeCodeStyle", &ReadOwnFile, &WriteOwnFile, "TimeCodeStyle",
                                  "Preferences/Style/TimeCode.dat", "Timecode style", c.flags);
        TAutoSetting pathGroup(200, "AudioFileFormat", &ReadByPath, &WriteByPath, "TAudioFileFormatConfigPtr",
                               "Presets/AudioFileFormat/Recents.dat", "Audio File format presets", c.flags);
        LoadAutoSettings(folder(), kGeneral);
        archiveGroup.modified = c.modified;
        pathGroup.modified = c.modified;
        SaveAutoSettings(folder(), kGeneral);
        EXPECT_EQ(QFileInfo::exists(timeCode()), c.written);
        EXPECT_EQ(OwnFile().writes, c.written ? 1 : 0);
        const std::string recents = QDir(folder()).filePath("Presets/AudioFileFormat/Recents.dat").toStdString();
        std::vector<std::string> expected;
        if (c.flags & TAutoSetting::LoadAtStart)
            expected.push_back("read " + recents);
        if (c.written)
            expected.push_back("write " + recents);
        EXPECT_EQ(OwnFile().paths, expected);
        EXPECT_EQ(QFileInfo(QDir(folder()).filePath("Presets/AudioFileFormat")).isDir(), c.written)
            << "the folder is made before the callback writes";
        EXPECT_EQ(pathGroup.modified, c.modified && !c.written);
    }
}

TEST_F(OwnFileGroups, UnwritableFileLeavesGroupModified)
{
    // A folder where the file should be: the save fails on any account.
    ASSERT_TRUE(QDir().mkpath(timeCode()));
    TAutoSetting group(200, "TimeCodeStyle", &ReadOwnFile, &WriteOwnFile, "TimeCodeStyle",
                       "Preferences/Style/TimeCode.dat", "Timecode style", 17);
    LoadAutoSettings(folder(), kGeneral);
    group.modified = true;
    EXPECT_NO_THROW(group.save(false, nullptr));
    EXPECT_TRUE(group.modified);
}

TEST_F(OwnFileGroups, NothingHappensWithoutSettingsFolder)
{
    // Before the settings file is loaded no folder is known: no file in the
    // current folder.
    TAutoSetting group(200, "TimeCodeStyle", &ReadOwnFile, &WriteOwnFile, "TimeCodeStyle",
                       "Preferences/Style/TimeCode.dat", "Timecode style", 17);
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    group.modified = true;
    group.save(true, nullptr);
    group.load(nullptr);
    QDir::setCurrent(current);
    EXPECT_EQ(OwnFile().writes, 0);
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

TEST_F(OwnFileGroups, KindZeroIsNeverLoadedOrSaved)
{
    TAutoSetting group(200, "AudioProperties", 0);
    group.key = "AudioProperties";
    group.path = "Presets/Audio Properties";
    TValueGroup section("Section");
    LoadAutoSettings(folder(), kGeneral);
    group.modified = true;
    SaveAutoSettings(folder(), kGeneral);
    EXPECT_EQ(group.folder, folder());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Presets")));
}

// ---------------------------------------------------------------- owner groups and release actions

struct TOwned
{
    int id;
};

std::vector<std::unique_ptr<TOwned>>& Owned()
{
    static std::vector<std::unique_ptr<TOwned>> owned;
    return owned;
}

void* CreateOwned(void* owner, TArchiveDeserializer* reader)
{
    Record(std::string("create ") + (owner ? "with owner" : "empty") + (reader ? " archive" : " none"));
    Owned().push_back(std::make_unique<TOwned>(TOwned{int(Owned().size())}));
    return Owned().back().get();
}

void StoreOwnedForced(void* owner, bool force, TArchiveSerializer* writer)
{
    Record("store " + std::to_string(static_cast<TOwned*>(owner)->id) + (force ? " force" : "")
           + (writer ? " archive" : " none"));
}

void StoreOwned(void* owner, TArchiveSerializer* writer)
{
    Record("state " + std::to_string(static_cast<TOwned*>(owner)->id) + (writer ? " archive" : " none"));
}

TEST_F(AutoSettings, OwnerGroupsCreateAndStoreTheirObject)
{
    Owned().clear();
    TAutoSetting kind5(200, "Engine", &CreateOwned, &StoreOwnedForced, nullptr);
    TAutoSetting kind6(200, "State", &CreateOwned, &StoreOwned, nullptr);
    kind6.flags = TAutoSetting::AlwaysSave;
    EXPECT_EQ(kind5.kind, 5);
    EXPECT_EQ(kind6.kind, 6);
    kind5.releaseActions().push_back([] { Record("release 5 first"); });
    kind5.releaseActions().push_back([] { Record("release 5 second"); });

    LoadAutoSettings(folder(), kGeneral);
    EXPECT_EQ(kind5.owner, Owned()[0].get());
    EXPECT_EQ(kind6.owner, Owned()[1].get());
    SaveAutoSettings(folder(), kGeneral);

    const std::vector<std::string> expected = {
        "create empty archive", "create empty archive", "state 1 archive",
        "store 0 archive",      "release 5 second",     "release 5 first",
    };
    EXPECT_EQ(Events(), expected);
    EXPECT_TRUE(kind5.releaseActions().empty());
}

TEST_F(AutoSettings, ReleaseActionsRunAfterSavingAndAtDestruction)
{
    {
        TRecordingGroup hooks(200, "Hooks", 4);
        TRecordingGroup section(200, "Section", 7);
        TRecordingGroup start(200, "Start", 1);
        for (TRecordingGroup* group : {&hooks, &section, &start}) {
            const std::string name = group->name.toStdString();
            group->releaseActions().push_back([name] { Record("release " + name); });
        }
        TArchiveSerializer writer(0, "GlobalObjects");
        hooks.save(false, &writer);
        section.save(false, &writer);
        start.save(false, &writer);
        // Kind 1 keeps its actions until it is destroyed.
        AutoSettingList()->removeAll();
    }
    const std::vector<std::string> expected = {
        "saveHook Hooks archive", "release Hooks",        "write Section",
        "release Section",        "saveHook Start archive", "release Start",
    };
    EXPECT_EQ(Events(), expected);
}

} // namespace
