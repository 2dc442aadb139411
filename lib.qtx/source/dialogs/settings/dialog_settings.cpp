#include "lib.qtx/source/dialogs/settings/dialog_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/dialogs/folder_path_registry.h"
#include "lib.qtx/source/dialogs/reports/table_exporter_settings.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtCore/QList>

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kSortOrder = 102;
constexpr int32_t kSectionKind = 7;
QList<IToolWindowRecordOwner*>& ToolWindowRecordOwners()
{
    static QList<IToolWindowRecordOwner*> owners;
    return owners;
}

class TAutoSetting_zz_ToolWindows final : public TAutoSetting
{
public:
    TAutoSetting_zz_ToolWindows()
        : TAutoSetting(kSortOrder, "zz_ToolWindows", kSectionKind)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        for (IToolWindowRecordOwner* owner : std::as_const(ToolWindowRecordOwners())) {
            if (!owner->readToolWindowRecord(reader))
                qCInfo(LogWindowPos).noquote() << "Tool window record refused:" << owner->toolWindowName();
        }
    }

    void write(TArchiveSerializer& writer) override
    {
        for (const IToolWindowRecordOwner* owner : std::as_const(ToolWindowRecordOwners()))
            owner->writeToolWindowRecord(writer);
    }
};

class TAutoSetting_TextReportArgs final : public TAutoSetting
{
public:
    TAutoSetting_TextReportArgs()
        : TAutoSetting(kSortOrder, "TextReportArgs", kSectionKind)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        const TArchiveReadSection section(reader, TArchiveKey("options"));
        if (!section.exists())
            return;
        TTextReportOptions& options = TextReportOptions();
        options.medium.read(reader, TArchiveKey("med"));
        options.format = std::clamp(reader.readInt(options.format, TArchiveKey("fmt")), 0, 7);
        options.labels = reader.readBool(options.labels, TArchiveKey("lab"));
    }

    void write(TArchiveSerializer& writer) override
    {
        const TArchiveWriteSection section(writer, TArchiveKey("options"));
        const TTextReportOptions& options = TextReportOptions();
        options.medium.write(writer, TArchiveKey("med"));
        writer.writeInt(options.format, TArchiveKey("fmt"));
        writer.writeBool(options.labels, TArchiveKey("lab"));
    }
};

class TAutoSetting_ScreenCapture final : public TAutoSetting
{
public:
    TAutoSetting_ScreenCapture()
        : TAutoSetting(kSortOrder, "ScreenCapture", kSectionKind)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TScreenCaptureSettings& settings = ScreenCaptureSettings();
        settings.destination = reader.readInt(0, TArchiveKey("Destination"));
        settings.openPicture = reader.readBool(true, TArchiveKey("OpenPicture"));
        settings.defaultExtension = reader.readBytes(QByteArrayLiteral("jpg"), TArchiveKey("DefExtension"));
    }

    void write(TArchiveSerializer& writer) override
    {
        const TScreenCaptureSettings& settings = ScreenCaptureSettings();
        writer.writeInt(settings.destination, TArchiveKey("Destination"));
        writer.writeBool(settings.openPicture, TArchiveKey("OpenPicture"));
        writer.writeBytes(settings.defaultExtension, TArchiveKey("DefExtension"));
    }
};

class TAutoSetting_FileOverwritingProtocol final : public TAutoSetting
{
public:
    TAutoSetting_FileOverwritingProtocol()
        : TAutoSetting(kSortOrder, "FileOverwritingProtocol", kSectionKind)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        int32_t& choice = FileOverwritingChoice();
        choice = reader.readInt(choice, TArchiveKey("lovp"));
    }

    void write(TArchiveSerializer& writer) override { writer.writeInt(FileOverwritingChoice(), TArchiveKey("lovp")); }
};

// Groups register while static objects are built, like every group; the
// references keep this file in every program that links the library.
[[maybe_unused]] TAutoSetting& gLoadPaths = LoadPathsGroup();
[[maybe_unused]] TAutoSetting& gToolWindows = ToolWindowsGroup();
[[maybe_unused]] TAutoSetting& gTextReportArgs = TextReportArgsGroup();
[[maybe_unused]] TAutoSetting& gScreenCapture = ScreenCaptureGroup();
[[maybe_unused]] TAutoSetting& gFileOverwriting = FileOverwritingProtocolGroup();

} // namespace

void RegisterToolWindowRecordOwner(IToolWindowRecordOwner* owner)
{
    if (owner && !ToolWindowRecordOwners().contains(owner))
        ToolWindowRecordOwners().append(owner);
}

void UnregisterToolWindowRecordOwner(IToolWindowRecordOwner* owner)
{
    ToolWindowRecordOwners().removeAll(owner);
}

void TReportMedium::write(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeInt(type, TArchiveKey("typ"));
    writer.writeString(filePath, TArchiveKey("fp"));
    writer.writeInt(fileAction, TArchiveKey("fvm"));
}

void TReportMedium::read(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return;
    type = std::clamp(reader.readInt(type, TArchiveKey("typ")), 0, 3);
    filePath = reader.readString(filePath, TArchiveKey("fp"));
    fileAction = std::clamp(reader.readInt(fileAction, TArchiveKey("fvm")), 0, 3);
}

TTextReportOptions& TextReportOptions()
{
    static TTextReportOptions options;
    return options;
}

TScreenCaptureSettings& ScreenCaptureSettings()
{
    static TScreenCaptureSettings settings;
    return settings;
}

int32_t& FileOverwritingChoice()
{
    static int32_t choice = 0;
    return choice;
}

TAutoSetting& ToolWindowsGroup()
{
    static TAutoSetting_zz_ToolWindows group;
    return group;
}

TAutoSetting& TextReportArgsGroup()
{
    static TAutoSetting_TextReportArgs group;
    return group;
}

TAutoSetting& ScreenCaptureGroup()
{
    static TAutoSetting_ScreenCapture group;
    return group;
}

TAutoSetting& FileOverwritingProtocolGroup()
{
    static TAutoSetting_FileOverwritingProtocol group;
    return group;
}

void RegisterDialogSettingsGroups()
{
    LoadPathsGroup();
    ToolWindowsGroup();
    TextReportArgsGroup();
    ScreenCaptureGroup();
    FileOverwritingProtocolGroup();
    TableExporterDialogGroup();
    StateTagKey<AcceptanceTesting::kAcceptanceTestRunning_tag>();
    StateTagKey<kCallingSystemFileSelector_tag>();
}
