#include "lib.qtx/source/actions/ribbon/ribbon_config.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"
#include "lib.qtx/source/application/gui_utilities.h"

#include <QtCore/QFileInfo>

namespace {

constexpr char kRootName[] = "RibbonConfig";

class TAutoSetting_Ribbon : public TAutoSetting
{
public:
    TAutoSetting_Ribbon() : TAutoSetting(102, "Ribbon", 7) {}

    void read(TArchiveDeserializer& reader) override
    {
        quickAccessPosition = reader.readInt(quickAccessPosition, "qap");
        hideUnusedTabs = reader.readBool(hideUnusedTabs, "aht");
    }
    void write(TArchiveSerializer& writer) override
    {
        writer.writeInt(quickAccessPosition, "qap");
        writer.writeBool(hideUnusedTabs, "aht");
    }

    int quickAccessPosition = 0;
    bool hideUnusedTabs = true;
};

// At namespace scope, so that it is registered before the settings load.
TAutoSetting_Ribbon gRibbonGroup;

TAutoSetting_Ribbon& RibbonGroup()
{
    return gRibbonGroup;
}

} // namespace

void TRibbonConfigWriters::registerWriter(const QByteArray& key, TWriter writer)
{
    writers[key].push_back(std::move(writer));
}

QByteArray TRibbonConfigWriters::archiveBytes() const
{
    TArchiveSerializer archive(0, kRootName);
    for (const auto& [key, list] : writers) {
        TArchiveWriteSection section(archive, key.constData());
        for (const TWriter& writer : list)
            writer(archive);
    }
    return archive.data();
}

bool TRibbonConfigWriters::save(const QByteArray& sectionKey, const QString& path)
{
    if (writers.empty() || !hasWriter(sectionKey))
        return false;
    TArchiveSerializer archive(0, kRootName, path);
    for (const auto& [key, list] : writers) {
        TArchiveWriteSection section(archive, key.constData());
        for (const TWriter& writer : list)
            writer(archive);
    }
    const QByteArray bytes = archive.data();
    if (bytes == lastSavedConfig)
        return false;
    // Remembered only once on the disk, so that a failed write is retried.
    if (!archive.saveAs(path))
        return false;
    lastSavedConfig = bytes;
    return true;
}

bool TRibbonConfigWriters::save(const QByteArray& sectionKey)
{
    return save(sectionKey, RibbonConfigPath());
}

QString RibbonConfigPath()
{
    return WindowConfigPath(kRootName);
}

std::unique_ptr<TArchiveDeserializer> openRibbonConfig(const QString& path)
{
    if (QFileInfo(path).isFile()) {
        try {
            auto reader = std::make_unique<TArchiveDeserializer>(0, path, true, false);
            if (reader->archiveName() == kRootName)
                return reader;
        } catch (const TException& error) {
            // An unreadable file is as good as none: the sections keep their defaults.
            qCWarning(LogUnexpected, "RibbonConfig: %s", qUtf8Printable(error.message));
        }
    }
    return std::make_unique<TArchiveDeserializer>(0, false);
}

std::unique_ptr<TArchiveDeserializer> openRibbonConfig()
{
    return openRibbonConfig(RibbonConfigPath());
}

void EnsureRibbonSettingGroups()
{
    // Referencing both groups keeps their objects in the link.
    (void)RibbonGroup();
    (void)HiddenQuickActions();
}

int RibbonQuickAccessPosition()
{
    return RibbonGroup().quickAccessPosition;
}

void SetRibbonQuickAccessPosition(int position)
{
    RibbonGroup().quickAccessPosition = position;
}

bool RibbonHidesUnusedTabs()
{
    return RibbonGroup().hideUnusedTabs;
}

void SetRibbonHidesUnusedTabs(bool hide)
{
    RibbonGroup().hideUnusedTabs = hide;
}
