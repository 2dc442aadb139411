#include "lib.qtx/source/application/app_settings.h"

#include "foundation/events/event_loop.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/folders/directory_scanner.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/folder_contents.h"
#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"
#include "foundation/folders/standard_location.h"
#include "foundation/folders/temp_folders.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <atomic>

namespace {

bool gStartupFileImported = false;

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(TPath(path).toSystemPath()).isFile();
}

QString SystemTempFolder()
{
    return TPath(ESpecialLocation::SystemTempFolder).text();
}

// Every version of the product keeps its settings in one folder, as programs
// here do: a trailing version number ("12", "9.5") is not part of the name.
QString FolderNameFor(const QString& applicationName)
{
    static const QRegularExpression version(QStringLiteral(R"(\s+\d+(\.\d+)*$)"));
    QString name = applicationName;
    name.remove(version);
    return name.isEmpty() ? applicationName : name;
}

QSettings* OpenStartupFile(const QString& path)
{
    return new QSettings(TPath(path).toSystemPath(), QSettings::IniFormat);
}

// The settings group "Application": the temporary folders, the cache path and
// the purge rules. The values live in AppFolderValues().
class TAutoSetting_Application final : public TAutoSetting
{
public:
    TAutoSetting_Application()
        : TAutoSetting(102, "Application", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TAppFolderValues& values = AppFolderValues();
        for (int i = 0; i < values.tempFolders.size(); ++i) {
            QString folder = reader.readString(QString(), TArchiveKey("TempFolder", i));
            if (folder.isEmpty() || !EnsureWritableFolder(TPath(folder)))
                folder = DefaultTempFolder().text();
            TAppSettings::setTempFolder(i, folder);
        }
        if (values.emptyTempFolderAtStart) {
            for (int i = 0; i < values.tempFolders.size(); ++i)
                DeleteFolderContents(TPath(TAppSettings::tempFolderPath(i)));
        }
        values.cacheDays = reader.readInt64(10, "CacheDays");
        values.useCache = reader.readBool(true, "UseCache");
        const QByteArray cacheKey = "CachePath" + values.cachePathKeySuffix.toUtf8();
        const QString defaultCache = TAppSettings::defaultCachePath();
        QString cachePath = reader.readString(defaultCache, TArchiveKey(cacheKey));
        // Earlier runs stored Qt's own cache location as the default, a
        // second cache beside this one: it moves here.
        if (cachePath == TPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).text())
            cachePath = defaultCache;
        TAppSettings::setCachePath(cachePath);
        SetTempFolderProvider([] { return TAppSettings::tempFolder(); });
    }

    void write(TArchiveSerializer& writer) override
    {
        const TAppFolderValues& values = AppFolderValues();
        for (int i = 0; i < values.tempFolders.size(); ++i)
            writer.writeString(values.tempFolders.at(i), TArchiveKey("TempFolder", i));
        const QByteArray cacheKey = "CachePath" + values.cachePathKeySuffix.toUtf8();
        writer.writeString(values.cachePath, TArchiveKey(cacheKey));
        writer.writeInt64(values.cacheDays, "CacheDays");
        writer.writeBool(values.useCache, "UseCache");
    }
};

TAutoSetting_Application gApplicationGroup;

} // namespace

TAppFolderValues& AppFolderValues()
{
    static TAppFolderValues values;
    return values;
}

void SetStartupFileImportedThisRun(bool imported)
{
    gStartupFileImported = imported;
}

bool StartupFileImportedThisRun()
{
    return gStartupFileImported;
}

TAppSettings::TAppSettings(QObject* parent)
    : QObject(parent)
    , programFolder(TPath(ESpecialLocation::ProgramFolder).text())
{
}

TAppSettings::~TAppSettings()
{
    QSettings* owned[] = {allUsersStartup, userStartup, programStartup, customStartup};
    if (IsRegularRun()) {
        for (QSettings* file : owned)
            if (file)
                file->sync();
    }
    for (QSettings* file : owned)
        delete file;
}

QString TAppSettings::fromProgramFolder(const QString& name) const
{
    if (TPath::hasRoot(TPath(name)))
        return TPath(name).text();
    return TPath(programFolder, name).text();
}

QString TAppSettings::scopeFolderFor(int scope, const QString& applicationName)
{
    const QString base = XdgBaseFolder(scope == AllUsers ? EXdgBase::ConfigDirs : EXdgBase::ConfigHome);
    return TPath(base, FolderNameFor(applicationName)).text();
}

void TAppSettings::init(const QString& applicationName, bool* firstStart, int defaultScope, QString* testingId,
                        const QString& startupFileName)
{
    factoryPresetsFolder = fromProgramFolder(QStringLiteral("Factory Presets"));
    programSettingsFolder = fromProgramFolder(QStringLiteral("Settings"));
    programStartupFile = fromProgramFolder(startupFileName);

    userFolder = scopeFolderFor(UserSpecific, applicationName);
    userStartupFile = TPath(userFolder, startupFileName).text();
    allUsersFolder = scopeFolderFor(AllUsers, applicationName);
    allUsersStartupFile = TPath(allUsersFolder, startupFileName).text();

    if (firstStart)
        *firstStart = StartupFileImportedThisRun() || (!FileExists(programStartupFile) && !FileExists(userStartupFile));

    allUsersStartup = OpenStartupFile(allUsersStartupFile);
    userStartup = OpenStartupFile(userStartupFile);
    programStartup = OpenStartupFile(programStartupFile);

    QSettings* deciding = FileExists(programStartupFile) ? programStartup : userStartup;

    if (testingId) {
        if (testingId->isEmpty())
            *testingId = deciding->value(QStringLiteral("AcceptanceTestingId")).toString().trimmed().toLower();
        *testingId = testingId->toLower();
    }
    const bool testing = testingId && !testingId->isEmpty();
    int requested = defaultScope;
    if (testing) {
        testingId->replace(u' ', u'_');
        requested = CustomFolder;
    } else {
        requested = deciding->value(QStringLiteral("SettingScope"), defaultScope).toInt();
    }
    const auto keepImportedScope = [&] {
        if (importedOldSettings && requested != UserSpecific && requested != AllUsers)
            requested = defaultScope;
    };
    keepImportedScope();
    if (requested == UserSpecific) {
        requested = userStartup->value(QStringLiteral("SettingScope"), defaultScope).toInt();
        keepImportedScope();
    }

    userFolderBeforeTesting = userFolder;
    if (testing) {
        userFolder += u'T';
        userStartupFile = TPath(userFolder, startupFileName).text();
        settingPathValue = userFolder;
    } else {
        settingPathValue = TPath(deciding->value(QStringLiteral("SettingPath")).toString()).text();
    }

    if (requested != UserSpecific && requested != AllUsers && requested != CustomFolder && requested != ProgramFolder)
        requested = UserSpecific;
    requestedScope = requested;
    scope = requested;
    customFolder = settingPathValue;

    switch (scope) {
    case AllUsers:
        activeStartup = allUsersStartup;
        break;
    case CustomFolder:
    case ProgramFolder: {
        const QString folder = scope == CustomFolder ? customFolder : programSettingsFolder;
        if (folder.isEmpty() || !EnsureWritableFolder(TPath(folder))) {
            refusedScope = requested;
            scope = UserSpecific;
            activeStartup = userStartup;
        } else if (scope == CustomFolder) {
            customStartup = OpenStartupFile(TPath(folder, startupFileName).text());
            activeStartup = customStartup;
        } else {
            activeStartup = programStartup;
        }
        break;
    }
    default:
        activeStartup = userStartup;
        break;
    }
}

QString TAppSettings::path(int kind) const
{
    switch (kind) {
    case UserSpecific:
        return userFolder;
    case AllUsers:
        return allUsersFolder;
    case CustomFolder:
        return customFolder;
    case Current:
        return path(scope);
    case ProgramFolder:
        return programSettingsFolder;
    case FactoryPresetsFolder:
        return factoryPresetsFolder;
    case UserFolderBeforeTesting:
        return userFolderBeforeTesting;
    default:
        return {};
    }
}

QString TAppSettings::subFolder(const QString& name) const
{
    const QString current = path(Current);
    const bool inXdgConfig = current == userFolder || current == userFolderBeforeTesting || current == allUsersFolder;
    if (inXdgConfig && (name == QLatin1String("Cache") || name == QLatin1String("Log"))) {
        // Same folder name (with the testing "T") below the cache or state base;
        // the shared folder's cache is still the user's own.
        const QString base = XdgBaseFolder(name == QLatin1String("Cache") ? EXdgBase::CacheHome : EXdgBase::StateHome);
        const QString folderName = TPath::fileName(current == allUsersFolder ? userFolder : current);
        return TPath(base, folderName, name).text();
    }
    return TPath(current, name).text();
}

QString TAppSettings::presetsFolder() const
{
    return TPath(path(Current), QStringLiteral("Presets")).text();
}

QString TAppSettings::findPresetFile(const QString& relativeName, bool* fromFactory) const
{
    if (fromFactory)
        *fromFactory = false;
    const QString user = TPath(presetsFolder(), relativeName).text();
    if (FileExists(user))
        return user;
    const QString factory = TPath(TPath(factoryPresetsFolder, QStringLiteral("Presets")).text(), relativeName).text();
    if (FileExists(factory)) {
        if (fromFactory)
            *fromFactory = true;
        return factory;
    }
    return user;
}

int TAppSettings::requestedLocation(QString& folder) const
{
    folder = customFolder;
    return requestedScope;
}

void TAppSettings::setScope(int newScope, const QString& folder)
{
    requestedScope = newScope;
    if (newScope == CustomFolder)
        settingPathValue = TPath(folder).text();
    const auto writeTo = [&](QSettings* file) {
        file->setValue(QStringLiteral("SettingScope"), newScope);
        file->setValue(QStringLiteral("SettingPath"), TPath(settingPathValue).toSystemPath());
    };
    if (activeStartup)
        writeTo(activeStartup);
    if (userStartup && userStartup != activeStartup)
        writeTo(userStartup);
    if (programStartup && programStartup != activeStartup && FileExists(programStartupFile))
        writeTo(programStartup);
}

QString TAppSettings::refusedLocationText() const
{
    if (refusedScope == -1)
        return {};
    const QString refused = refusedScope == ProgramFolder ? programSettingsFolder : customFolder;
    return tr("Your chosen setting location is not writable: \n\n%1\n\nThe following path will be used instead:"
              "\n\n%2\n\nIf you want to change it, open the application preferences.")
        .arg(TPath(refused).toNativeText(), TPath(path(Current)).toNativeText());
}

void TAppSettings::warnIfLocationRefused()
{
    if (refusedScope != -1)
        ShowInformationMessage(refusedLocationText());
}

int TAppSettings::possiblyImportOldSettings(TApplication* application, const QStringList& oldApplicationNames)
{
    qCInfo(LogStartup).noquote() << "Startup file:" << TPath::nativeText(userStartupFile);
    if (application == nullptr || !application->isFirstStart())
        return -1;
    qCInfo(LogStartup) << "Startup file does NOT exist";
    userStartup->setValue(QStringLiteral("RunOnce"), true);

    for (const QString& oldName : oldApplicationNames) {
        const QString oldFile = TPath(scopeFolderFor(UserSpecific, oldName), QStringLiteral("Startup.ini")).text();
        qCInfo(LogStartup).noquote() << "Cheching presence of old startup file:" << TPath::nativeText(oldFile);
        // Versions share one folder here: that file is this installation's own.
        if (TPath::parentPath(oldFile) == TPath(userFolderBeforeTesting)) {
            qCInfo(LogStartup) << "Old startup file is the current one";
            continue;
        }
        if (!FileExists(oldFile)) {
            qCInfo(LogStartup) << "Old user setting file does NOT exist";
            continue;
        }
        qCInfo(LogStartup) << "Found old startup file";
        const QString appName = application->options().settingsFolderName;
        const QString question =
            tr("This is the first time <b>%1</b> is executed. An installation of <u>%2</u> has been detected: do you "
               "want to import its settings?")
                .arg(appName, oldName);
        int result = -1;
        if (AskQuestion(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, {}, nullptr, appName)
            == QMessageBox::Yes) {
            TAppSettings old;
            old.programFolder = programFolder;
            old.init(oldName, nullptr, UserSpecific, nullptr, TPath::fileName(oldFile));
            application->setStartupValue(QStringLiteral("Project12"), QVariant(), false);
            application->importOldSettings(old.path(Current), path(Current));
            result = Current;
        }
        PumpEventLoop("possiblyImportOldSettings", 1, QEventLoop::ExcludeUserInputEvents);
        return result;
    }
    return -1;
}

QString TAppSettings::tempFolderAt(int index)
{
    const QStringList& folders = AppFolderValues().tempFolders;
    return index >= 0 && index < folders.size() ? folders.at(index) : QString();
}

QString TAppSettings::tempFolderPath(int index)
{
    const QStringList& folders = AppFolderValues().tempFolders;
    const QString base = index >= 0 && index < folders.size() ? folders.at(index) : SystemTempFolder();
    return TPath(base, ProgramFileHash('C')).text();
}

QString TAppSettings::tempFolder()
{
    const int count = int(AppFolderValues().tempFolders.size());
    for (int i = 0; i < count; ++i) {
        const QString folder = tempFolderPath(i);
        if (EnsureWritableFolder(TPath(folder)))
            return folder;
    }
    return SystemTempFolder();
}

void TAppSettings::setTempFolder(int index, const QString& folder)
{
    QStringList& folders = AppFolderValues().tempFolders;
    if (index < 0 || index >= folders.size())
        return;
    folders[index] = EnsureWritableFolder(TPath(folder)) ? TPath(folder).text() : SystemTempFolder();
    CreateDirectoryWithMessage(TPath(tempFolderPath(index)), false);
}

QString TAppSettings::defaultCachePath()
{
    return ProgramCacheFolder().text();
}

QString TAppSettings::cacheFolder()
{
    return TPath(AppFolderValues().cachePath, ProgramFileHash('T')).text();
}

void TAppSettings::setCachePath(const QString& folder)
{
    TAppFolderValues& values = AppFolderValues();
    QString chosen = TPath(folder).text();
    if (!EnsureWritableFolder(TPath(chosen))) {
        if (!values.tempFolders.isEmpty() && EnsureWritableFolder(TPath(values.tempFolders.first())))
            chosen = values.tempFolders.first();
        else
            chosen = SystemTempFolder();
    }
    values.cachePath = chosen;
    CreateDirectoryWithMessage(TPath(cacheFolder()), false);
}

void TAppSettings::purgeCache()
{
    static std::atomic_flag done = ATOMIC_FLAG_INIT;
    if (done.test_and_set())
        return;
    const TAppFolderValues& values = AppFolderValues();
    if (!values.useCache)
        return;
    const QDateTime cutOff = QDateTime::currentDateTime().addDays(-values.cacheDays);
    const QStringList files = FindFiles(cacheFolder(), true, QStringLiteral("*"));
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String(".vs")))
            continue;
        const TPath path(file);
        if (QFileInfo(path.toSystemPath()).lastModified() < cutOff)
            DeleteFileWithMessage(path, false, 0);
    }
}
