#include "lib.qtx/source/dialogs/preset.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/whole_file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/preset_listing_cache.h"
#include "foundation/paths/path_rules.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/preset_file_access.h"
#include "source/shared/string_edit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <exception>

namespace {

constexpr char kPresetSection[] = "pre";

QString FolderPath(QAnyStringView folder)
{
    return TPath(folder.toString()).text();
}

// Read and write failures go to the application's error record (which
// tells the user through its queued warning), else to the log.
void LogPresetError(const TException& error)
{
    if (TApplication* application = TheApplication())
        application->logErrorRecord(error, true);
    else
        qWarning().noquote() << "APreset:" << error.message << error.code;
}

} // namespace

APreset::APreset(QAnyStringView classKey, QAnyStringView classFolder, QAnyStringView projectClassFolder,
                 QAnyStringView customRoot)
{
    if (!customRoot.isEmpty())
        m_customRoot = FolderPath(customRoot);
    setIdentity(classKey, classFolder, projectClassFolder, QAnyStringView());
}

APreset::APreset(const APreset& other) = default;

APreset& APreset::operator=(const APreset& other) = default;

APreset::~APreset() = default;

// ---- Virtual operations.

bool APreset::ap_isModified(int* state)
{
    if (!m_reference && !m_filePath.isEmpty()) {
        try {
            int kind = 0;
            std::shared_ptr<APreset> reference(ap_createDefault(&kind));
            reference->m_extension = m_extension;
            reference->m_classKey = m_classKey;
            if (reference->m_filePath.isEmpty()) {
                if (PresetFileExists(m_filePath))
                    reference->ap_load(m_filePath, false, kLoadReference, true);
                else
                    reference->m_filePath.clear();
            }
            m_reference = std::move(reference);
        } catch (const TException& error) {
            qWarning() << "APreset::ap_isModified: no reference copy:" << error.message;
        } catch (const std::exception& error) {
            qWarning() << "APreset::ap_isModified: no reference copy:" << error.what();
        }
    }
    const int result = m_reference ? ap_compare(*m_reference, 0) : 0;
    if (state)
        *state = result;
    return result != 0;
}

QString APreset::ap_lastStateName(const QString& suffix) const
{
    return suffix.isEmpty() ? QStringLiteral("__last") : QStringLiteral("__last") + suffix;
}

QString APreset::ap_displayTitle(bool markModified)
{
    QString title = ap_title();
    if (title.isEmpty() && !m_filePath.isEmpty())
        title = TPath::baseName(m_filePath);
    int state = 0;
    if (markModified && ap_isModified(&state)) {
        // The values drifted so far that the file no longer stands for them.
        if (state == 2 && m_reference) {
            forgetFile();
            updateTitle(false);
        }
        title += QStringLiteral(" *");
    }
    return title;
}

QString APreset::ap_defaultTitle() const
{
    return QCoreApplication::translate("Common", "Factory Default Settings", "PresetName");
}

bool APreset::ap_load(const QString& path, bool makeCurrent, FPresetLoadContexts context, bool showError)
{
    bool loaded = false;
    try {
        if (PresetFileExists(path)) {
            if (ap_usesRawData()) {
                QByteArray bytes;
                loaded = ReadPresetFile(path, bytes) && ap_readRawData(bytes);
            } else {
                TArchiveDeserializer reader(qint32(m_archiveFormat), TPath(path).text(), true, true);
                // A file of another class is never read into this one.
                if (reader.archiveName() == m_classKey) {
                    const TArchiveScopeGuard scope = PushArchiveScope(reader, TAny(context));
                    loaded = ap_readFrom(reader, TArchiveKey(kPresetSection));
                }
            }
        }
        if (loaded && !context.testFlag(kLoadProbe) && makeCurrent) {
            m_filePath = TPath(path).text();
            takeReference();
            updateTitle(false);
        }
    } catch (const TException& error) {
        // A damaged file: the message below tells the user when it matters.
        qWarning().noquote() << "APreset::ap_load:" << error.message << error.code;
        loaded = false;
    } catch (const std::exception& error) {
        qWarning() << "APreset::ap_load:" << error.what();
        loaded = false;
    }
    if (!loaded && context.testFlag(kLoadByUser) && showError) {
        const QString message = QCoreApplication::translate("APreset",
                                                            "The following preset could not be found or is damaged:\n\n%1")
                                    .arg(TPath(path).toSystemPath());
        // The error report shows it to the user.
        RaiseException(TErrorPolicy{true}, message, 0);
    }
    return loaded;
}

bool APreset::ap_canSave(QWidget* parent, const QString& path, FPresetLoadContexts context)
{
    (void)parent;
    (void)path;
    (void)context;
    return true;
}

bool APreset::ap_askSavePath(QWidget* parent, const QString& defaultName, const QByteArray& extension,
                             TPresetSaveContext& context)
{
    const TPresetSavePathAnswer answer =
        AskPresetSavePath(parent, presetRoot(0), presetRoot(1), context, defaultName, extension);
    context.chosenPath = answer.path;
    if (answer.domain < 0 || answer.path.isEmpty())
        return false;
    return CheckValidPresetPath(presetRoot(answer.domain), answer.path);
}

bool APreset::ap_save(QWidget* parent, const QString& path, FPresetLoadContexts context, bool makeCurrent,
                      QByteArray* bytesOut)
{
    if (!m_saveInTestRuns && !IsRegularRun())
        return false;
    if (!ap_canSave(parent, path, context))
        return false;
    // A file that becomes current holds the path and title it gets, so that
    // the preset reloaded from it saves the same bytes again.
    const TPath target(path);
    struct TRestoreOnFailure
    {
        APreset& preset;
        QString path;
        QString title;
        bool keep = false;
        ~TRestoreOnFailure()
        {
            if (!keep) {
                preset.m_filePath = path;
                preset.m_title = title;
            }
        }
    } restore{*this, m_filePath, m_title};
    if (makeCurrent && !target.isEmpty()) {
        m_filePath = target.text();
        if (ap_hasTitle() && !ap_hasOwnTitle())
            m_title = TPath::baseName(m_filePath);
    }
    try {
        if (!target.isEmpty())
            CreateDirectoryWithMessage(TPath::parentPath(target), true);
        if (ap_usesRawData()) {
            QByteArray bytes;
            if (!ap_writeRawData(&bytes))
                return false;
            if (bytesOut)
                *bytesOut = bytes;
            else if (target.isEmpty() || !WritePresetFile(target.text(), bytes))
                return false;
        } else {
            TArchiveSerializer writer(qint32(m_archiveFormat), m_classKey, target.text());
            ap_writeTo(writer, TArchiveKey(kPresetSection));
            if (bytesOut)
                *bytesOut = writer.data();
            else if (target.isEmpty() || !writer.saveAs(target.text()))
                return false;
        }
        if (!target.isEmpty()) {
            // Preset menus list the folders anew.
            InvalidatePresetListing(presetRoot(0));
            InvalidatePresetListing(presetRoot(1));
            if (makeCurrent) {
                restore.keep = true;
                m_filePath = target.text();
                takeReference();
                updateTitle(false);
            }
        }
    } catch (const TException& error) {
        LogPresetError(error);
        return false;
    } catch (const std::exception& error) {
        qWarning() << "APreset::ap_save:" << error.what();
        return false;
    }
    return true;
}

QString APreset::ap_composeTitle(bool matchFiles, QString* pathOut) const
{
    if (!ap_hasTitle())
        return {};
    if (PresetFileExists(m_filePath))
        return TPath::baseName(m_filePath);
    if (ap_hasOwnTitle())
        return {};
    if (matchFiles) {
        const QString title = findMatchingPreset(pathOut);
        if (!title.isEmpty())
            return title;
    }
    return ap_contentsToTitle();
}

// ---- Identity.

void APreset::setIdentity(QAnyStringView classKey, QAnyStringView classFolder, QAnyStringView projectClassFolder,
                          QAnyStringView extension)
{
    bool changed = false;
    const QByteArray key = classKey.toString().toUtf8();
    if (key != m_classKey) {
        m_classKey = key;
        changed = true;
    }
    // Folder names differ by letter case on this platform.
    const QString folder = FolderPath(classFolder);
    if (folder.compare(m_classFolder, kSameFileCase) != 0) {
        m_classFolder = folder;
        changed = true;
    }
    const QString projectFolder = projectClassFolder.isEmpty() ? m_classFolder : FolderPath(projectClassFolder);
    if (projectFolder.compare(m_projectClassFolder, kSameFileCase) != 0) {
        m_projectClassFolder = projectFolder;
        changed = true;
    }
    if (setExtension(extension))
        changed = true;
    if (changed) {
        forgetFile();
        updateTitle(false);
    }
}

bool APreset::setExtension(QAnyStringView extension)
{
    QByteArray text = extension.toString().toUtf8();
    if (text.isEmpty())
        text = "dat";
    if (text == m_extension)
        return false;
    m_extension = text;
    return true;
}

void APreset::setClassFolder(int domain, const QString& folder)
{
    (domain == 1 ? m_projectClassFolder : m_classFolder) = TPath(folder).text();
}

void APreset::setCustomRoot(const QString& folder)
{
    m_customRoot = TPath(folder).text();
}

// ---- File, title and the reference copy.

const QString& APreset::setFilePath(const QString& path)
{
    const QString text = TPath(path).text();
    if (text != m_filePath)
        m_reference.reset();
    m_filePath = text;
    return m_filePath;
}

void APreset::forgetFile()
{
    m_filePath.clear();
    m_reference.reset();
}

void APreset::takeReference()
{
    m_reference = ap_clone();
}

void APreset::updateTitle(bool matchFiles)
{
    QString path = m_filePath;
    const QString title = ap_composeTitle(matchFiles, &path);
    if (path != m_filePath) {
        // Adopted a matching stored preset, or dropped a vanished file.
        m_reference.reset();
        m_filePath = TPath(path).text();
    }
    setTitle(title);
    ap_titleChanged(title);
}

bool APreset::isFactoryFile() const
{
    if (m_filePath.isEmpty())
        return false;
    const QString root = factoryRoot();
    return PresetFolderExists(root) && TPath::isSameOrInside(TPath::parentPath(m_filePath), root);
}

QString APreset::findMatchingPreset(QString* pathOut) const
{
    if (pathOut)
        pathOut->clear();
    const auto tryFiles = [&](const QStringList& files, bool skipSpecial, QString* title) {
        for (const QString& file : files) {
            if (skipSpecial && TPath::baseName(file).startsWith(QLatin1String("__")))
                continue;
            int kind = 0;
            std::unique_ptr<APreset> probe = ap_createDefault(&kind);
            if (!probe || !probe->ap_load(file, true, kLoadProbe, true) || probe->ap_compare(*this, 0) != 0)
                continue;
            probe->ap_load(file, true, kLoadReference, true);
            if (pathOut)
                *pathOut = TPath(file).text();
            *title = probe->ap_title();
            return true;
        }
        return false;
    };

    QString title;
    const QString projectRoot = presetRoot(1);
    const QString globalRoot = presetRoot(0);
    QStringList files = ListPresetFiles(projectRoot, m_extension);
    if (globalRoot.compare(projectRoot, kSameFileCase) != 0)
        files += ListPresetFiles(globalRoot, m_extension);
    if (tryFiles(files, true, &title))
        return title;
    const QString factory = factoryFolder();
    if (PresetFolderExists(factory) && tryFiles(ListPresetFiles(factory, m_extension), false, &title))
        return title;
    if (ap_canMatchDefault()) {
        int kind = 0;
        const std::unique_ptr<APreset> fresh = ap_createDefault(&kind);
        if (fresh && fresh->ap_compare(*this, 0) == 0)
            title = kind != 0 ? QCoreApplication::translate("APreset", "Default") : fresh->ap_defaultTitle();
    }
    if (title.isEmpty())
        title = ap_fallbackTitle();
    return title;
}

// ---- Saving.

bool APreset::saveOrSaveAs(QWidget* parent, TPresetSaveContext& context, const QString& proposedName)
{
    // A file outside its domain's root (a factory preset, or a path that
    // came with a copied preset folder) is never overwritten by Save.
    if (!m_filePath.isEmpty()) {
        const QString root = presetRoot(PresetDomainOfPath(m_filePath));
        if (!root.isEmpty() && TPath::isSameOrInside(TPath::parentPath(m_filePath), root))
            return ap_save(parent, m_filePath, FPresetLoadContexts(), true, nullptr);
    }
    return saveAs(parent, context, proposedName);
}

bool APreset::saveAs(QWidget* parent, TPresetSaveContext& context, const QString& proposedName)
{
    if (context.startFolder.isEmpty())
        context.startFolder = presetRoot(PresetDomainOfPath(context.chosenPath));
    if (context.startFolder.isEmpty())
        return false;
    try {
        if (!CreateDirectoryWithMessage(TPath(context.startFolder), false))
            return false;
    } catch (const TException& error) {
        LogPresetError(error);
        return false;
    }

    QString name = proposedName;
    if (name == ap_defaultTitle())
        name.clear();
    TrimCharacters(name, u"* \t", TrimStart | TrimEnd);
    if (!name.isEmpty())
        MakeValidFileName(name, false, true, false, FileNameReplacementChar(), true);

    if (!ap_askSavePath(parent, name, m_extension, context))
        return false;
    if (context.confirmOverwrite && PresetFileExists(context.chosenPath)) {
        const auto& ask = DialogUiHooks().askOverwriteFile;
        const bool replace = ask ? ask(context.chosenPath, parent)
                                 : AskYesNo(QCoreApplication::translate("APreset", "The file \"%1\" already exists.\n"
                                                                                   "Do you want to replace it?")
                                                .arg(TPath(context.chosenPath).toNativeText()),
                                            0, QString(), parent);
        if (!replace)
            return false;
    }
    context.startFolder = TPath::parentPath(context.chosenPath).text();
    return ap_save(parent, context.chosenPath, FPresetLoadContexts(), true, nullptr);
}

QString APreset::initialSaveFolder(const QString& preferredFolder) const
{
    const QString root = presetRoot(PresetDomainOfPath(m_filePath));
    if (!m_filePath.isEmpty()) {
        const QString folder = TPath::parentPath(m_filePath).text();
        if (PresetFolderExists(folder) && TPath::isSameOrInside(folder, root))
            return folder;
    }
    if (PresetFolderExists(preferredFolder) && TPath::isSameOrInside(preferredFolder, root))
        return TPath(preferredFolder).text();
    return root;
}
