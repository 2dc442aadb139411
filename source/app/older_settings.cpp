#include "source/app/older_settings.h"

#include "foundation/folders/directory_scanner.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/startup_options.h"
#include "lib.qtx/source/application/test_mode.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const QString kStartupFile = QStringLiteral("Startup.ini");

bool IsFile(const TPath& path)
{
    return PathExists(path, kPathFile);
}

QString Relative(const QString& root, const QString& file)
{
    return QDir(TPath(root).toSystemPath()).relativeFilePath(TPath(file).toSystemPath());
}

// The older batch-renaming presets all land in one folder.
QString MovedRenamingPreset(QString relative)
{
    if (!relative.startsWith(QLatin1String("Presets/Batch Renaming"), Qt::CaseInsensitive))
        return relative;
    for (const char* folder : {"Presets/Batch Renaming/Clips/", "Presets/Batch Renaming/FileRendering/",
                               "Presets/Batch Renaming/Files/", "Presets/Batch Renaming/Markers/"})
        relative.replace(QLatin1String(folder), QLatin1String("Presets/Renaming/"), Qt::CaseInsensitive);
    return relative;
}

QString FixedFileName(const QString& name)
{
    if (name == QLatin1String(".__last__"))
        return QStringLiteral("__last");
    if (name.startsWith(QLatin1String(".__")))
        return name.mid(1).toLower();
    return name;
}

} // namespace

const QString kMakerShortName = QStringLiteral("Halvorn");
const QString kMakerCompanyName = QStringLiteral("Halvorn Audio");

QStringList OlderVersionNames()
{
    return {QStringLiteral("Korvane Zentho 11"), QStringLiteral("Korvane Zentho 10.0"),
            QStringLiteral("Korvane Zentho 9.5"), QStringLiteral("Korvane Zentho 9"),
            QStringLiteral("Korvane Zentho 8.5"), QStringLiteral("Korvane Zentho 8"),
            QStringLiteral("Korvane Zentho 7")};
}

QString OlderStartupFilePath(const QString& applicationName)
{
    return TPath(TAppSettings::scopeFolderFor(TAppSettings::UserSpecific, applicationName), kStartupFile).text();
}

QByteArray EditedOldStartupFile(QByteArray bytes)
{
    bytes.replace("RunOnce=true", "RunOnce=false");
    bytes.replace("RunOnceOk=true", "RunOnceOk=false");
    bytes.replace("FactoryTemplates2=true", "FactoryTemplates2=false");
    bytes.replace("FactoryTemplates3=true", "FactoryTemplates3=false");
    bytes.replace("Project=", "-Project=");
    return bytes;
}

void ImportOldStartupFile(const QString& settingsFolder, TStartupOptions& options,
                          const std::function<QString(const QString& applicationName)>& olderStartupFile)
{
    if (options.noFileHistory)
        return;
    const TPath target(settingsFolder, kStartupFile);
    if (IsFile(target))
        return;
    for (const QString& name : OlderVersionNames()) {
        const TPath older(olderStartupFile ? olderStartupFile(name) : OlderStartupFilePath(name));
        // Versions that share this folder have no file of their own to bring.
        if (older == target || !IsFile(older))
            continue;
        QFile file(older.toSystemPath());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (bytes.contains("DoNoImport=true"))
            return;
        SetStartupFileImportedThisRun(true);
        options.oldSettingsImported = true;
        CreateDirectoryWithMessage(TPath(settingsFolder), false);
        QFile written(target.toSystemPath());
        if (written.open(QIODevice::WriteOnly | QIODevice::Truncate))
            written.write(EditedOldStartupFile(bytes));
        return;
    }
}

void ImportOldSettingsFolder(const QString& olderFolder, const QString& newFolder, const QString& makerPresetFolder)
{
    for (const QString& file : FindFiles(olderFolder, true, kEveryFile)) {
        const QString relative = MovedRenamingPreset(Relative(olderFolder, file));
        if (relative.isEmpty() || relative.startsWith(QLatin1String("..")))
            continue;
        const QString native = TPath(file).text();
        if (native.contains(QLatin1String("DefProject.zpj"), Qt::CaseInsensitive)
            || native.contains(QLatin1String("Cache\\Window Config"), Qt::CaseInsensitive))
            continue;
        const TPath target(newFolder, relative);
        const TPath fixed(TPath::parentPath(target.text()), FixedFileName(TPath::fileName(target.text())));
        CopyFileWithMessage(TPath(file), fixed, false, 0, false);
    }

    if (makerPresetFolder.isEmpty())
        return;
    QString earlier = TPath(makerPresetFolder).text();
    earlier.replace(kMakerCompanyName, kMakerShortName, Qt::CaseInsensitive);
    if (earlier.compare(TPath(makerPresetFolder).text(), Qt::CaseInsensitive) == 0)
        return;
    for (const QString& file : FindFiles(earlier, true, kEveryFile)) {
        QString folder = TPath::parentPath(TPath(file).text()).text();
        folder.replace(kMakerShortName, kMakerCompanyName, Qt::CaseInsensitive);
        const TPath target(folder, TPath::fileName(file));
        if (!IsFile(target))
            CopyFileWithMessage(TPath(file), target, false, 0, false);
    }
}

QString SingleInstanceKey()
{
    QString key = QStringLiteral("KorvaneZentho-12");
    if (TestMode == kIntegrationTestMode || TestMode == kBenchmarkTestMode || TestMode == kUnitTestMode)
        key += QLatin1String("-oneShot");
    return key;
}
