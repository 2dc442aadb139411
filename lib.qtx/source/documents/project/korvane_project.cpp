#include "lib.qtx/source/documents/project/korvane_project.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/document_texts.h"

#include <QtCore/QDataStream>

#include <exception>

const char* const projectDescriptionText =
    "A project is a container that stores references to all files associated with a particular editing session. "
    "This includes audio files, audio montage files, batch processor files, and various project settings.\n\n"
    "A project let you manage and recall complete audio editing sessions.\n\n"
    "Furthermore, projects can be archived as ZIP files, encompassing all media files, for restoration on another "
    "computer.\n\n"
    "Creating a project is not mandatory for utilizing Korvane's editing features, but it can enhance the "
    "organization of your work.";

namespace {

constexpr int32_t kMaxProjectRegistryEntries = 100000;
constexpr int64_t kMaxProjectRegistrySize = 64 * 1024 * 1024;

bool QuietRun()
{
    const auto& quiet = ProjectServices().isQuietRun;
    return quiet && quiet();
}

void LogInfo(const char* text)
{
    if (LogProject().isInfoEnabled())
        qCInfo(LogProject).noquote() << text;
}

} // namespace

TProjectServices& ProjectServices()
{
    static TProjectServices services;
    return services;
}

QString MasterSectionQuitFile()
{
    return TPath(ProgramCacheFolder().text(), QStringLiteral("master_section.dat")).text();
}

bool WriteMasterSectionFile(const QString& path, const QByteArray& state)
{
    try {
        if (!CreateDirectoryWithMessage(TPath::parentPath(path), true))
            return false;
        TArchiveSerializer writer(0, QByteArrayLiteral("MasterSectionPreset"), path);
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeBytes(state, "dat");
        }
        return writer.saveAs(path);
    } catch (const TException&) {
        return false;
    }
}

// --- the path registry ---

bool TProjectPathRegistry::writeFile(const QString& path) const
{
    try {
        if (!CreateDirectoryWithMessage(TPath::parentPath(path), true))
            return false;
        TArchiveSerializer writer(0, QByteArrayLiteral("PrjPathRegistry"), path);
        {
            const TArchiveWriteSection state(writer, "sta");
            {
                const TArchiveWriteSection items(writer, "its");
                writer.writeInt(int32_t(recentPaths.size()), "cnt");
                for (qsizetype i = 0; i < recentPaths.size(); ++i) {
                    const TRecentFileRecord& record = recentPaths[i];
                    const TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
                    writer.writeString(record.path, "pat");
                    writer.writeCString(record.typeKey, "typ");
                }
            }
            if (!renderLocations.isEmpty()) {
                const TArchiveWriteSection locations(writer, "rlo");
                writer.writeInt(int32_t(renderLocations.size()), "cnt");
                int32_t index = 0;
                for (auto it = renderLocations.cbegin(); it != renderLocations.cend(); ++it, ++index) {
                    writer.writeInt(it.key(), TArchiveKey("key", index));
                    const TArchiveWriteSection value(writer, TArchiveKey("val", index));
                    writer.writeString(it->title, "tit");
                    writer.writeString(it->path, "Path");
                    const TArchiveWriteSection format(writer, "lf");
                    writer.writeBytes(it->lastRenderType, "Lrt");
                    writer.writeString(it->subFolder, "sfd");
                }
            }
        }
        return writer.saveAs(path);
    } catch (const TException&) {
        return false;
    }
}

std::optional<TProjectPathRegistry> TProjectPathRegistry::readFile(const QString& path)
{
    const int64_t size = GetFileSizeWithMessage(TPath(path), false);
    if (size <= 0 || size > kMaxProjectRegistrySize)
        return std::nullopt;
    try {
        TArchiveDeserializer reader(0, path, true, false);
        if (!reader.hasData() || reader.archiveName() != "PrjPathRegistry")
            return std::nullopt;
        const TArchiveReadSection state(reader, "sta");
        if (!state.exists())
            return std::nullopt;
        TProjectPathRegistry registry;
        if (reader.hasKey("its")) {
            const TArchiveReadSection items(reader, "its");
            const int32_t count = std::min(reader.readInt(0, "cnt"), kMaxProjectRegistryEntries);
            for (int32_t i = 0; i < count; ++i) {
                const TArchiveReadSection item(reader, TArchiveKey("itm", i));
                if (!item.exists())
                    continue;
                TRecentFileRecord record;
                record.path = reader.readString(QString(), "pat");
                record.typeKey = reader.readCString(QByteArray(), "typ");
                registry.recentPaths.append(record);
            }
        }
        if (reader.hasKey("rlo")) {
            const TArchiveReadSection locations(reader, "rlo");
            const int32_t count = std::min(reader.readInt(0, "cnt"), kMaxProjectRegistryEntries);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t key = reader.readInt(0, TArchiveKey("key", i));
                const TArchiveReadSection value(reader, TArchiveKey("val", i));
                if (!value.exists())
                    continue;
                TRenderLocation location;
                location.title = reader.readString(QString(), "tit");
                location.path = reader.readString(QString(), "Path");
                const TArchiveReadSection format(reader, "lf");
                location.lastRenderType = reader.readBytes(QByteArray(), "Lrt");
                location.subFolder = reader.readString(QString(), "sfd");
                registry.renderLocations.insert(key, location);
            }
        }
        return registry;
    } catch (const TException&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// --- the project ---

TKorvaneProject::TKorvaneProject(QObject* parent)
    : TProject(parent, true)
{
}

TKorvaneProject::~TKorvaneProject() = default;

void TKorvaneProject::updateProjectActions()
{
    const TProjectServices& services = ProjectServices();
    if (services.updateActions) {
        services.updateActions({"ActSaveProject", "ActSaveOtherProjectVersion", "ActRevealProjectFolder",
                                "ActBackUpProject", "ActConsolidateProject", "ActCloseProject"});
    }
    if (!services.setActionTexts)
        return;
    if (isDefaultProject()) {
        const QString text = ProjectText("Save Current Session As New Project...");
        services.setActionTexts("ActSaveProject", text, text,
                                ProjectText("A new project will be created, integrating all the file groups presently "
                                   "opened, as well as the Master Section and other settings."));
    } else {
        const QString text = ProjectText("Save");
        services.setActionTexts(
            "ActSaveProject", text, text,
            ProjectText("Saves the project settings. If any files are modified, you are asked to save them as well."));
    }
}

QString TKorvaneProject::pathRegistryFile() const
{
    return TPath(projectDataFolder(), QStringLiteral("path_registry.dat")).text();
}

void TKorvaneProject::savePathRegistry()
{
    if (QuietRun())
        return;
    (void)pathRegistry.writeFile(pathRegistryFile());
}

void TKorvaneProject::takeSnapshot()
{
    const auto& snapshot = ProjectServices().snapshotMasterSection;
    const QByteArray state = snapshot ? snapshot() : QByteArray();
    if (state.isEmpty())
        masterSectionPreset.reset();
    else
        masterSectionPreset = state;
}

void TKorvaneProject::beforeChangingProject(QWidget*, const QString&, bool)
{
    if (TDocManager* manager = GetDocManager())
        manager->storeViewStates();
    aboutToCloseMainWindow();
}

void TKorvaneProject::serializeOverride(TArchiveSerializer& writer, const TArchiveKey& key)
{
    const TArchiveWriteSection section(writer, key);
    writer.writeBool(copyImportedFiles, "copy");
    writer.writeBool(askHowToImport, "acy");
    if (masterSectionPreset) {
        const TArchiveWriteSection preset(writer, "msp");
        writer.writeBytes(*masterSectionPreset, "dat");
    }
}

bool TKorvaneProject::deserializeOverride(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    copyImportedFiles = reader.readBool(copyImportedFiles, "copy");
    askHowToImport = reader.readBool(askHowToImport, "acy");
    if (reader.hasKey("msp")) {
        const TArchiveReadSection preset(reader, "msp");
        masterSectionPreset = reader.readBytes(QByteArray(), "dat");
    }
    return true;
}

void TKorvaneProject::serializeComparableState(QDataStream& stream)
{
    if (QuietRun() || isLoading())
        return;
    const auto& comparable = ProjectServices().comparableMasterState;
    if (!comparable)
        return;
    LogInfo("serializeComparableState");
    stream << comparable();
}

void TKorvaneProject::afterLoading(bool keepMasterSection)
{
    if (QuietRun())
        return;
    if (!isDefaultProject()) {
        (void)CreateDirectoryWithMessage(TPath(projectDataFolder()), false);
        if (!isLoading()) {
            LogInfo("afterLoading: Load Last Master Section Preset");
            const auto& apply = ProjectServices().applyMasterSection;
            if (!keepMasterSection && apply)
                apply(masterSectionPreset.value_or(QByteArray()));
        }
    }
    updateProjectActions();
}

void TKorvaneProject::resetOwnState()
{
    updateProjectActions();
    pathRegistry = TProjectPathRegistry();
}

void TKorvaneProject::afterEnding(bool)
{
    LogInfo("afterEnding");
}

void TKorvaneProject::beforeSaving()
{
    if (QuietRun() || presetStoredAtQuit)
        return;
    takeSnapshot();
}

void TKorvaneProject::afterSaving(const QString&)
{
    if (QuietRun())
        return;
    LogInfo("afterSaving");
    if (!isLoading())
        savePathRegistry();
}

void TKorvaneProject::afterBecomingExplicit()
{
    updateProjectActions();
}

void TKorvaneProject::aboutToCloseMainWindow()
{
    if (QuietRun())
        return;
    if (const auto& refresh = ProjectServices().refreshFileGroupTabs)
        refresh();
}

void TKorvaneProject::afterClosing(const TCloseOptions& options)
{
    if (QuietRun())
        return;
    LogInfo("afterClosing: reset Master Section");
    if (options.keepMasterSection)
        return;
    if (!presetStoredAtQuit)
        takeSnapshot();
    if (const auto& reset = ProjectServices().resetMasterSection)
        reset();
}

void TKorvaneProject::aboutToQuit()
{
    if (QuietRun())
        return;
    takeSnapshot();
    if (masterSectionPreset)
        (void)WriteMasterSectionFile(MasterSectionQuitFile(), *masterSectionPreset);
    presetStoredAtQuit = true;
}
