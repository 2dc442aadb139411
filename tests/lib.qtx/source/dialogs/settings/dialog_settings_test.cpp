#include "lib.qtx/source/dialogs/settings/dialog_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/dialogs/folder_path_registry.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The group's section as the settings file holds it, written by fill.
QByteArray SettingsFileWith(const char* group, const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    {
        const TArchiveWriteSection section(writer, TArchiveKey(group));
        fill(writer);
    }
    return writer.data();
}

QByteArray Saved(TAutoSetting& group)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    group.save(false, &writer);
    return writer.data();
}

void Load(TAutoSetting& group, const QByteArray& bytes)
{
    TArchiveDeserializer reader(0, bytes, true, false);
    group.load(&reader);
}

void WriteFolderRecord(TArchiveSerializer& writer, int index, const QByteArray& key, const QString& initial,
                       const QString& lastUsed, bool resetApp)
{
    const TArchiveWriteSection section(writer, TArchiveKey("Path", index));
    writer.writeBytes(key, TArchiveKey("Key"));
    writer.writeString(initial, TArchiveKey("InitPath"));
    writer.writeString(lastUsed, TArchiveKey("LuPath"));
    writer.writeBool(resetApp, TArchiveKey("ResetApp"));
}

class DialogSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FolderPathRegistry().clear();
        ScreenCaptureSettings() = TScreenCaptureSettings();
        TextReportOptions() = TTextReportOptions();
        FileOverwritingChoice() = 0;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(DialogSettingsTest, GroupsAreRegisteredAsSectionsOfTheSettingsFile)
{
    RegisterDialogSettingsGroups();
    for (TAutoSetting* group : {&LoadPathsGroup(), &ToolWindowsGroup(), &TextReportArgsGroup(), &ScreenCaptureGroup(),
                                &FileOverwritingProtocolGroup()}) {
        EXPECT_EQ(group->kind, 7) << group->name.constData();
        EXPECT_EQ(group->sortKey, 102) << group->name.constData();
    }
    EXPECT_EQ(LoadPathsGroup().name, QByteArray("LoadPaths"));
    EXPECT_EQ(ToolWindowsGroup().name, QByteArray("zz_ToolWindows"));
}

TEST_F(DialogSettingsTest, ScreenCaptureDefaultsForMissingEntries)
{
    ScreenCaptureSettings().openPicture = false;
    ScreenCaptureSettings().defaultExtension = "png";
    Load(ScreenCaptureGroup(), SettingsFileWith("ScreenCapture", [](TArchiveSerializer& writer) {
             writer.writeInt(2, TArchiveKey("Destination"));
         }));
    EXPECT_EQ(ScreenCaptureSettings().destination, 2);
    EXPECT_TRUE(ScreenCaptureSettings().openPicture);
    EXPECT_EQ(ScreenCaptureSettings().defaultExtension, QByteArray("jpg"));

    ScreenCaptureSettings().defaultExtension = "png";
    ScreenCaptureSettings().openPicture = false;
    const QByteArray saved = Saved(ScreenCaptureGroup());
    ScreenCaptureSettings() = TScreenCaptureSettings();
    Load(ScreenCaptureGroup(), saved);
    EXPECT_EQ(ScreenCaptureSettings().defaultExtension, QByteArray("png"));
    EXPECT_FALSE(ScreenCaptureSettings().openPicture);
}

// A factory's record of one value, in a section under its name.
class TSettingsToolWindowOwner final : public IToolWindowRecordOwner
{
public:
    explicit TSettingsToolWindowOwner(QByteArray name)
        : name(std::move(name))
    {
        RegisterToolWindowRecordOwner(this);
    }
    ~TSettingsToolWindowOwner() { UnregisterToolWindowRecordOwner(this); }

    QByteArray toolWindowName() const override { return name; }
    void writeToolWindowRecord(TArchiveSerializer& writer) const override
    {
        const TArchiveWriteSection section(writer, TArchiveKey(name));
        writer.writeInt(value, TArchiveKey("loc"));
    }
    bool readToolWindowRecord(TArchiveDeserializer& reader) override
    {
        const TArchiveReadSection section(reader, TArchiveKey(name));
        if (section.exists())
            value = reader.readInt(value, TArchiveKey("loc"));
        return true;
    }

    QByteArray name;
    int32_t value = 1;
};

TEST_F(DialogSettingsTest, ToolWindowRecordsOfRegisteredFactoriesOnly)
{
    TSettingsToolWindowOwner markers("MarkersWindow");
    auto gone = std::make_unique<TSettingsToolWindowOwner>("GoneWindow");
    gone.reset();
    Load(ToolWindowsGroup(), SettingsFileWith("zz_ToolWindows", [](TArchiveSerializer& writer) {
             for (const char* name : {"MarkersWindow", "GoneWindow", "NeverRegistered"}) {
                 const TArchiveWriteSection section(writer, TArchiveKey(name));
                 writer.writeInt(4, TArchiveKey("loc"));
             }
         }));
    EXPECT_EQ(markers.value, 4);

    markers.value = 3;
    const QByteArray saved = Saved(ToolWindowsGroup());
    markers.value = 1;
    Load(ToolWindowsGroup(), saved);
    EXPECT_EQ(markers.value, 3);
}

TEST_F(DialogSettingsTest, TextReportOptionsRoundTripAndOutOfRangeValuesAreClamped)
{
    TextReportOptions().format = 7;
    TextReportOptions().labels = false;
    TextReportOptions().medium.type = 3;
    TextReportOptions().medium.filePath = QStringLiteral("/tmp/report.html");
    const QByteArray saved = Saved(TextReportArgsGroup());
    TextReportOptions() = TTextReportOptions();
    Load(TextReportArgsGroup(), saved);
    EXPECT_EQ(TextReportOptions().format, 7);
    EXPECT_FALSE(TextReportOptions().labels);
    EXPECT_EQ(TextReportOptions().medium.type, 3);
    EXPECT_EQ(TextReportOptions().medium.filePath, QStringLiteral("/tmp/report.html"));

    Load(TextReportArgsGroup(), SettingsFileWith("TextReportArgs", [](TArchiveSerializer& writer) {
             const TArchiveWriteSection section(writer, TArchiveKey("options"));
             writer.writeInt(99, TArchiveKey("fmt"));
             const TArchiveWriteSection medium(writer, TArchiveKey("med"));
             writer.writeInt(-4, TArchiveKey("typ"));
         }));
    EXPECT_EQ(TextReportOptions().format, 7);
    EXPECT_EQ(TextReportOptions().medium.type, 0);
}

TEST_F(DialogSettingsTest, OverwritingChoiceKeepsItsValueWhenAbsent)
{
    FileOverwritingChoice() = 2;
    Load(FileOverwritingProtocolGroup(), SettingsFileWith("FileOverwritingProtocol", [](TArchiveSerializer&) {}));
    EXPECT_EQ(FileOverwritingChoice(), 2);
    const QByteArray saved = Saved(FileOverwritingProtocolGroup());
    FileOverwritingChoice() = 0;
    Load(FileOverwritingProtocolGroup(), saved);
    EXPECT_EQ(FileOverwritingChoice(), 2);
}

TEST_F(DialogSettingsTest, DamagedSettingsLeaveTheDefaults)
{
    const QByteArray good = SettingsFileWith("LoadPaths", [](TArchiveSerializer& writer) {
        WriteFolderRecord(writer, 0, "Open", "/a", "/b", false);
    });
    for (const QByteArray& damaged : {QByteArray(), good.left(good.size() / 2), QByteArray(good.size(), '\x7f')}) {
        FolderPathRegistry().clear();
        ScreenCaptureSettings() = TScreenCaptureSettings();
        Load(LoadPathsGroup(), damaged);
        Load(ScreenCaptureGroup(), damaged);
        EXPECT_TRUE(FolderPathRegistry().isEmpty());
        EXPECT_EQ(ScreenCaptureSettings().defaultExtension, QByteArray("jpg"));
    }
}

TEST(ScopedStateTags, InnermostScopeWinsAndEndsWithItsScope)
{
    EXPECT_FALSE(IsStateTagActive<AcceptanceTesting::kAcceptanceTestRunning_tag>());
    {
        const TScopedStateTag<kProgressCancel_tag> outer(0);
        {
            TScopedStateTag<kProgressCancel_tag> inner(0);
            FindStateTag<kProgressCancel_tag>()->value = 1;
            EXPECT_EQ(inner.value, 1);
            EXPECT_EQ(outer.value, 0);
            EXPECT_FALSE(IsStateTagActive<kCallingSystemFileSelector_tag>());
        }
        EXPECT_EQ(FindStateTag<kProgressCancel_tag>(), &outer);
    }
    EXPECT_FALSE(IsStateTagActive<kProgressCancel_tag>());
}

} // namespace
