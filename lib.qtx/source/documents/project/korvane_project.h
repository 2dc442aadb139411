#pragma once

// TKorvaneProject: the program's project. Beside the files of TProject it
// keeps the master section state that belongs to the project, the two
// per-project answers of the import question, a registry of remembered
// paths written beside a named project, and the project commands' texts.
// The master section and the main window are reached through
// TProjectServices, neutral where nothing is installed. Main thread.

#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>

#include <functional>
#include <optional>

extern const char* const projectDescriptionText;

// A remembered render location.
struct TRenderLocation
{
    QString title;
    QString path;
    QByteArray lastRenderType;
    QString subFolder;
};

struct TProjectPathRegistry
{
    QList<TRecentFileRecord> recentPaths;
    QHash<int32_t, TRenderLocation> renderLocations;

    // Root "PrjPathRegistry"; whether it was written.
    bool writeFile(const QString& path) const;
    // The stored registry; none for a missing, foreign or damaged file.
    static std::optional<TProjectPathRegistry> readFile(const QString& path);
};

// What the program's project asks of the master section, the main window
// and the application. Every entry may be missing.
struct TProjectServices
{
    // The master section's state now; empty without a master section.
    std::function<QByteArray()> snapshotMasterSection;
    // Applies a stored state; an empty one loads "Cache/master_section.dat".
    std::function<void(const QByteArray& state)> applyMasterSection;
    std::function<void()> resetMasterSection;
    // The bytes whose change marks the project modified; empty.
    std::function<QByteArray()> comparableMasterState;
    // Updates the commands' state and sets a command's texts; nothing.
    std::function<void(const QList<QByteArray>& keys)> updateActions;
    std::function<void(const QByteArray& key, const QString& text, const QString& toolTip, const QString& whatsThis)>
        setActionTexts;
    // The edit area shows the project's current group again; nothing.
    std::function<void()> refreshFileGroupTabs;
    // A run without side effects on the master section and files; false.
    std::function<bool()> isQuietRun;
};
TProjectServices& ProjectServices();

// The master section state file written at quit.
QString MasterSectionQuitFile();
// Root "MasterSectionPreset", the state as "dat" inside "sta".
bool WriteMasterSectionFile(const QString& path, const QByteArray& state);

class TKorvaneProject : public TProject
{
    Q_OBJECT

public:
    explicit TKorvaneProject(QObject* parent);
    ~TKorvaneProject() override;

    bool copyImportedFiles = true;
    bool askHowToImport = true;
    TProjectPathRegistry pathRegistry;
    std::optional<QByteArray> masterSectionPreset;
    bool presetStoredAtQuit = false;

    void updateProjectActions();
    QString pathRegistryFile() const;
    void savePathRegistry();

    void beforeChangingProject(QWidget* mainWindow, const QString& path, bool isNew) override;
    void serializeOverride(TArchiveSerializer& writer, const TArchiveKey& key) override;
    bool deserializeOverride(TArchiveDeserializer& reader, const TArchiveKey& key) override;
    void serializeComparableState(QDataStream& stream) override;
    void afterLoading(bool keepMasterSection) override;
    void resetOwnState() override;
    void afterEnding(bool argument) override;
    void beforeSaving() override;
    void afterSaving(const QString& folder) override;
    void afterBecomingExplicit() override;
    void aboutToCloseMainWindow() override;
    void aboutToQuit() override;
    // With keepMasterSection neither a snapshot is taken nor the master
    // section reset.
    void afterClosing(const TCloseOptions& options) override;

private:
    void takeSnapshot();
};
