#include "lib.qtx/source/dialogs/preset.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/preset_listing_cache.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/app_paths.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/preset_file_access.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtWidgets/QFileDialog>

const QString kFactoryToken = QStringLiteral("%factory%");

namespace {

constexpr char kResourceRoot[] = ":\\";

// The name with the extension as its suffix: a name that already ends with
// it stays, any other gets "." + extension appended.
QString WithSuffix(const QString& name, const QByteArray& extension)
{
    QString result = name;
    const QString suffix = QString::fromUtf8(extension);
    ChangeFileSuffix(result, suffix, SuffixFilter(suffix));
    return result;
}

// The factory name's path below the factory folder, when the name (after
// leading blanks) starts with the token and a character that is neither a
// letter, a digit nor "_".
bool FactoryRelativeName(const QString& name, QString* rest)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start).isSpace())
        ++start;
    const QStringView text = QStringView(name).mid(start);
    if (!text.startsWith(kFactoryToken) || text.size() <= kFactoryToken.size())
        return false;
    const QChar next = text.at(kFactoryToken.size());
    if (next.isLetterOrNumber() || next == u'_')
        return false;
    if (rest)
        *rest = text.mid(kFactoryToken.size() + 1).toString();
    return true;
}

TPath Join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    return TPath(folder, name);
}

} // namespace

// ---- Folders and names.

QString APreset::presetRoot(int domain) const
{
    if (domain == 1) {
        const auto& folder = DialogUiHooks().projectPresetFolder;
        const QString project = folder ? folder() : QString();
        return Join(project, m_projectClassFolder).text();
    }
    if (!m_customRoot.isEmpty())
        return TPath(m_customRoot, m_classFolder).text();
    return GetAppPath(m_classFolder, TAppSettings::Current).text();
}

QString APreset::factoryRoot() const
{
    if (PresetFolderExists(TPath(QString::fromLatin1(kResourceRoot), m_classFolder).text()))
        return QString::fromLatin1(kResourceRoot);
    return GetAppFolder(TAppSettings::FactoryPresetsFolder).text();
}

QString APreset::factoryFolder() const
{
    return Join(factoryRoot(), m_classFolder).text();
}

QString APreset::lastStatePath(const QString& suffix) const
{
    return Join(presetRoot(0), ap_lastStateName(suffix)).text();
}

QString APreset::defaultPresetPath() const
{
    return Join(presetRoot(0), QStringLiteral(".__Default__")).text();
}

QString APreset::tempStorePath(int n) const
{
    return Join(presetRoot(0), QStringLiteral("__temp__") + QString::number(n)).text();
}

QString APreset::factoryDefaultPath() const
{
    return TPath(TPath(QString::fromLatin1(kResourceRoot), m_classFolder).text(), QStringLiteral("defFactory.dat")).text();
}

TPath APreset::makePresetPath(const QString& name) const
{
    const QString file = WithSuffix(name, m_extension);
    QString rest;
    if (FactoryRelativeName(file, &rest))
        return Join(factoryFolder(), rest);
    const QString projectRoot = presetRoot(1);
    if (!projectRoot.isEmpty()) {
        const TPath inProject(projectRoot, file);
        if (PresetFileExists(inProject.text()))
            return inProject;
    }
    return Join(presetRoot(0), file);
}

QString APreset::resolvePresetPath(const QString& name) const
{
    if (PresetFileExists(name))
        return TPath(name).text();
    QString withDat = name;
    ChangeFileSuffix(withDat, QStringLiteral("dat"), SuffixFilter(QStringLiteral("dat")));
    if (PresetFileExists(withDat))
        return TPath(withDat).text();
    const TPath made = makePresetPath(name);
    return PresetFileExists(made.text()) ? made.text() : QString();
}

QString APreset::relativeName() const
{
    if (m_filePath.isEmpty())
        return {};
    const QString factory = factoryFolder();
    if (!factory.isEmpty() && TPath::isSameOrInside(m_filePath, factory)) {
        const QString relative = MakeRelativePath(factory, m_filePath);
        return kFactoryToken + u'/' + TPath(relative).toForwardSlashes();
    }
    return MakeRelativePath(presetRoot(PresetDomainOfPath(m_filePath)), m_filePath);
}

int PresetDomainOfPath(const QString& path)
{
    const auto& contains = DialogUiHooks().projectContainsPath;
    return !path.isEmpty() && contains && contains(path) ? 1 : 0;
}

// ---- Common fields.

void APreset::writeCommon(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    QString relative;
    if (!m_filePath.isEmpty())
        relative = MakeRelativePath(presetRoot(PresetDomainOfPath(m_filePath)), m_filePath);
    writer.writeString(relative, TArchiveKey("ofn"));
    writer.writeString(m_title, TArchiveKey("Tit"));
}

bool APreset::isInsideClassFolders(const QString& path) const
{
    const QString folder = TPath::parentPath(path).text();
    for (const QString& root : {presetRoot(0), presetRoot(1), factoryFolder()}) {
        if (!root.isEmpty() && TPath::isSameOrInside(folder, root))
            return true;
    }
    return false;
}

bool APreset::readCommon(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    // A probe in search of an equal preset keeps its file and title.
    const FPresetLoadContexts* context = reader.scope().get<FPresetLoadContexts>();
    if (context && context->testFlag(kLoadProbe))
        return true;
    const TPath stored = reader.readPath(TPath(), TArchiveKey("ofn"));
    TPath path;
    if (!stored.isEmpty()) {
        const QString globalRoot = presetRoot(0);
        if (!globalRoot.isEmpty())
            path = TPath::resolve(globalRoot, stored.text());
        if (!PresetFileExists(path.text())) {
            const QString projectRoot = presetRoot(1);
            path = projectRoot.isEmpty() ? TPath() : TPath::resolve(projectRoot, stored.text());
        }
        // A stored path that leads out of the class's folders (a copied or
        // crafted file) must not become the target of a later Save.
        if (!PresetFileExists(path.text()) || !isInsideClassFolders(path.text())) {
            if (PresetFileExists(path.text()))
                qCWarning(LogPaths) << "APreset::readCommon: stored path outside the preset folders ignored:"
                                    << path.toNativeText();
            path.clear();
        }
    }
    // The reference copy belongs to the file it was read from.
    if (path.text() != m_filePath)
        m_reference.reset();
    m_filePath = path.text();
    m_title = reader.readStringOrLegacy(QString(), TArchiveKey("Tit"), TArchiveKey("tit"));
    updateTitle(false);
    return true;
}

// ---- Loading and saving by name and the special files.

bool APreset::loadByName(const QString& name, FPresetLoadContexts context, bool showError)
{
    const TPath given(name);
    const bool absoluteFile = TPath::hasRoot(given.text()) && PresetFileExists(given.text());
    const QString target = absoluteFile ? given.text() : makePresetPath(name).text();
    setFilePath(target);
    const bool loaded = ap_load(target, false, context, showError);
    // The file path keeps the target whatever the file said.
    setFilePath(target);
    return loaded;
}

bool APreset::loadByFileName(const QString& name, FPresetLoadContexts context, bool showError)
{
    QString file = name;
    ChangeFileSuffix(file, QStringLiteral("dat"), SuffixFilter(QStringLiteral("dat")));
    return loadByName(file, context, showError);
}

bool APreset::loadFactoryDefault()
{
    return ap_load(factoryDefaultPath(), false, kLoadFactoryDefault, false);
}

bool APreset::loadDefaultPreset()
{
    return ap_load(defaultPresetPath(), false, kLoadUserDefault, true);
}

bool APreset::saveAsDefault(QWidget* parent)
{
    const QString path = defaultPresetPath();
    if (path.isEmpty() || !ap_save(parent, path, kLoadByUser, false, nullptr))
        return false;
    forgetFile();
    return true;
}

void APreset::deleteDefaultPreset()
{
    const QString path = defaultPresetPath();
    if (!path.isEmpty())
        DeleteFileWithMessage(TPath(path), true, 0);
}

bool APreset::hasDefaultPreset() const
{
    return PresetFileExists(defaultPresetPath());
}

bool APreset::loadLastState(bool force, const QString& suffix)
{
    if (force)
        m_lastStateLoaded = false;
    if (m_lastStateLoaded)
        return true;
    QString path = lastStatePath(suffix);
    if (!PresetFileExists(path) && suffix.isEmpty())
        path = factoryDefaultPath();
    if (ap_load(path, false, kLoadLastState, false))
        m_lastStateLoaded = true;
    else
        updateTitle(true);
    return m_lastStateLoaded;
}

bool APreset::saveLastState(QWidget* parent, const QString& suffix)
{
    const QString path = lastStatePath(suffix);
    return !path.isEmpty() && ap_save(parent, path, kLoadByUser, false, nullptr);
}

bool APreset::applyQuickPreset(QWidget* parent, const QString& name)
{
    if (name.isEmpty()) {
        ShowWarningMessage(QCoreApplication::translate("APreset",
                                                       "No preset has been assigned to this button. You can assign a "
                                                       "preset to buttons #1 to #5 from the setting dialog (preset menu)"),
                           QString(), parent);
        return false;
    }
    const QString file = WithSuffix(name, m_extension);
    const TPath global = Join(presetRoot(0), file);
    if (global.isEmpty() || !ap_load(global.text(), true, kLoadByUser, false)) {
        const TPath factory = Join(factoryFolder(), file);
        if (!ap_load(factory.text(), true, kLoadByUser, true))
            return false;
    }
    saveLastState(parent, QString());
    return true;
}

// ---- Lists.

TPresetList APreset::listPresets(int domain) const
{
    const QString root = presetRoot(domain);
    if (root.isEmpty())
        return {};
    TPresetList list;
    if (LookupPresetListing(root, list))
        return list;
    QStringList excluded{lastStatePath(QString())};
    for (int n = 0; n < kTempStoreCount; ++n)
        excluded.append(tempStorePath(n));
    for (const QString& path : ListPresetFiles(root, m_extension)) {
        const QString base = TPath::baseName(path);
        if (base.startsWith(QLatin1String("__last")) || base.compare(QLatin1String("__temp__"), Qt::CaseInsensitive) == 0
            || base.compare(QLatin1String(".__Default__"), Qt::CaseInsensitive) == 0
            || base.compare(QLatin1String("defFactory"), Qt::CaseInsensitive) == 0 || excluded.contains(path))
            continue;
        list.second.append(path);
        list.first.append(MakeRelativePath(root, path));
    }
    StorePresetListing(root, list);
    return list;
}

QString APreset::presetPathOfMenuId(const TPresetList& userList, const TPresetList& factoryList, int id,
                                    ETypePreset* type) const
{
    if (id >= 0 && id < kFactoryPresetMenuBase) {
        if (id >= userList.second.size())
            return {};
        if (type)
            *type = kPresetFile;
        return userList.second.at(id);
    }
    const int index = id - kFactoryPresetMenuBase;
    if (index < 0 || id >= kOwnerMenuBase || index >= factoryList.first.size())
        return {};
    if (type)
        *type = kPresetFactory;
    return Join(factoryFolder(), factoryList.first.at(index)).text();
}

// ---- Free functions.

bool CheckValidPresetPath(const QString& root, const QString& path)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    qCInfo(LogPaths).noquote() << "CheckValidPresetPath:" << TPath(root).toNativeText() << "\n" << path;
    try {
        CreateDirectoryWithMessage(TPath(root), true);
    } catch (const TException& error) {
        if (TApplication* application = TheApplication())
            application->logErrorRecord(error, true);
        return false;
    }
    if (TPath::isSameOrInside(TPath::parentPath(path).text(), root))
        return true;
    const QString text = QCoreApplication::translate("APreset",
                                                     "You are not allowed to save the preset to this location. "
                                                     "Please choose the following folder or any subfolder.")
        + QStringLiteral("\n\n\"") + TPath(root).toNativeText() + QStringLiteral("\"\n\n\"")
        + TPath(path).toNativeText() + u'"';
    ShowCriticalMessage(text);
    return false;
}

void ExplorePresets(const QString& folder)
{
    if (folder.isEmpty())
        return;
    try {
        CreateDirectoryWithMessage(TPath(folder), true);
    } catch (const TException& error) {
        if (TApplication* application = TheApplication())
            application->logErrorRecord(error, true);
        return;
    }
    if (const auto& reveal = GuiHooks().revealInFileManager)
        reveal(TPath(folder).toSystemPath());
    TPreferredAnswer preferred(0, QByteArrayLiteral("ExplorePresets"), 0, 0);
    ShowInformationMessageWithOption(
        &preferred, QCoreApplication::translate("APreset",
                                                "%1, you can create folders and sub-folders and move preset files in "
                                                "them. This hierarchical organization will be reflected as sub-menus "
                                                "in the preset menu of $APP_NAME$.")
                        .arg(QCoreApplication::translate("APreset", "From File Explorer")));
    InvalidatePresetListing(TPath(folder).text());
}

// ---- The file to save to.

namespace {

TPresetSavePathAsker& SavePathAsker()
{
    static TPresetSavePathAsker asker;
    return asker;
}

} // namespace

void SetPresetSavePathAsker(TPresetSavePathAsker asker)
{
    SavePathAsker() = std::move(asker);
}

TPresetSavePathAnswer AskPresetSavePath(QWidget* parent, const QString& globalRoot, const QString& projectRoot,
                                        TPresetSaveContext& context, const QString& defaultName,
                                        const QByteArray& extension)
{
    if (const TPresetSavePathAsker& asker = SavePathAsker())
        return asker(parent, globalRoot, projectRoot, context, defaultName, extension);
    if (!IsRegularRun() || globalRoot.isEmpty())
        return {};
    const QString folder = context.startFolder.isEmpty() ? globalRoot : context.startFolder;
    const QString suffix = QString::fromUtf8(extension);
    const QString start = TPath(folder, defaultName.isEmpty() ? QString() : defaultName + u'.' + suffix).toSystemPath();
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("APreset", "Save Preset As"), start,
        QCoreApplication::translate("APreset", "Presets (*.%1)").arg(suffix));
    if (chosen.isEmpty())
        return {};
    TPresetSavePathAnswer answer;
    answer.path = TPath(chosen).text();
    answer.domain = PresetDomainOfPath(answer.path);
    return answer;
}
