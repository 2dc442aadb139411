#include "lib.qtx/source/dialogs/preset.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/system/exception.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/folders/preset_listing_cache.h"
#include "foundation/system/run_mode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace {

constexpr char kPresetSection[] = "pre";

QString FolderPath(QAnyStringView folder)
{
    return TPath(folder.toString()).text();
}

bool FileExistsAt(const QString& path)
{
    return !path.isEmpty() && PathExists(TPath(path), kPathFile);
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

bool APreset::ap_isModified(int* state)
{
    if (!m_reference && !m_filePath.isEmpty()) {
        try {
            int kind = 0;
            std::shared_ptr<APreset> reference(ap_createDefault(&kind));
            reference->m_extension = m_extension;
            reference->m_classKey = m_classKey;
            if (reference->m_filePath.isEmpty()) {
                if (FileExistsAt(m_filePath))
                    reference->ap_load(m_filePath, false, kLoadReference, true);
                else
                    reference->m_filePath.clear();
            }
            m_reference = std::move(reference);
        } catch (const TException& error) {
            qWarning() << "APreset::ap_isModified: no reference copy:" << error.message;
        }
    }
    const int result = m_reference ? ap_compare(*m_reference, 0) : 0;
    if (state)
        *state = result;
    return result != 0;
}

bool APreset::ap_load(const QString& path, bool makeCurrent, FPresetLoadContexts context, bool showError)
{
    bool loaded = false;
    try {
        if (FileExistsAt(path)) {
            TArchiveDeserializer reader(qint32(m_archiveFormat), path, true, true);
            // A file of another class is never read into this one.
            if (reader.archiveName() == m_classKey) {
                const TArchiveScopeGuard scope = PushArchiveScope(reader, TAny(context));
                loaded = ap_readFrom(reader, TArchiveKey(kPresetSection));
            }
        }
        if (loaded && !context.testFlag(kLoadProbe) && makeCurrent) {
            m_filePath = TPath(path).text();
            takeReference();
            updateTitle(false);
        }
    } catch (const TException& error) {
        qWarning() << "APreset::ap_load:" << error.message << error.code;
        loaded = false;
    }
    if (!loaded && context.testFlag(kLoadByUser) && showError) {
        // Shown through the application's error report.
        const QString message = QCoreApplication::translate("APreset",
                                                            "The following preset could not be found or is damaged:\n\n%1")
                                    .arg(TPath(path).toSystemPath());
        qWarning().noquote() << message;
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

bool APreset::ap_save(QWidget* parent, const QString& path, FPresetLoadContexts context, bool makeCurrent,
                      QByteArray* bytesOut)
{
    if (!m_saveInTestRuns && !IsRegularRun())
        return false;
    if (!ap_canSave(parent, path, context))
        return false;
    try {
        const TPath target(path);
        if (!target.isEmpty())
            CreateDirectoryWithMessage(TPath::parentPath(target), true);
        TArchiveSerializer writer(qint32(m_archiveFormat), m_classKey, target.text());
        ap_writeTo(writer, TArchiveKey(kPresetSection));
        if (bytesOut) {
            *bytesOut = writer.data();
        } else if (!writer.saveAs(target.text())) {
            return false;
        }
        if (!target.isEmpty()) {
            // Preset menus list the folders anew.
            InvalidatePresetListing(presetRoot(0));
            InvalidatePresetListing(presetRoot(1));
            if (makeCurrent) {
                m_filePath = target.text();
                takeReference();
                updateTitle(false);
            }
        }
    } catch (const TException& error) {
        qWarning() << "APreset::ap_save:" << error.message << error.code;
        return false;
    }
    return true;
}

QString APreset::ap_composeTitle(bool matchFiles, QString* pathOut) const
{
    // Stored presets equal to the values are searched by the preset menus'
    // matching, which is not part of this base yet: without it, a title
    // comes from the file or from the values.
    (void)matchFiles;
    if (!ap_hasTitle())
        return {};
    const QString path = pathOut ? *pathOut : m_filePath;
    if (FileExistsAt(path))
        return TPath::splitName(TPath::fileName(path)).first;
    if (!ap_hasOwnTitle())
        return ap_contentsToTitle();
    return {};
}

void APreset::setIdentity(QAnyStringView classKey, QAnyStringView classFolder, QAnyStringView projectClassFolder,
                          QAnyStringView extension)
{
    bool changed = false;
    const QByteArray key = classKey.toString().toUtf8();
    if (key != m_classKey) {
        m_classKey = key;
        changed = true;
    }
    const QString folder = FolderPath(classFolder);
    if (folder.compare(m_classFolder, Qt::CaseInsensitive) != 0) {
        m_classFolder = folder;
        changed = true;
    }
    const QString projectFolder = projectClassFolder.isEmpty() ? m_classFolder : FolderPath(projectClassFolder);
    if (projectFolder.compare(m_projectClassFolder, Qt::CaseInsensitive) != 0) {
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

const QString& APreset::setFilePath(const QString& path)
{
    m_filePath = TPath(path).text();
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
    const QString title = ap_composeTitle(matchFiles, &m_filePath);
    setTitle(title);
    ap_titleChanged(title);
}

QString APreset::presetRoot(int domain) const
{
    if (domain == 1) {
        // No project has a preset folder of its own yet.
        return {};
    }
    if (!m_customRoot.isEmpty())
        return TPath(m_customRoot, m_classFolder).text();
    return TPath(SettingsFolder().text(), m_classFolder).text();
}

void APreset::writeCommon(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    QString relative;
    if (!m_filePath.isEmpty())
        relative = MakeRelativePath(presetRoot(PresetDomainOfPath(m_filePath)), m_filePath);
    writer.writeString(relative, TArchiveKey("ofn"));
    writer.writeString(m_title, TArchiveKey("Tit"));
}

bool APreset::readCommon(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    const TPath stored = reader.readPath(TPath(), TArchiveKey("ofn"));
    TPath path;
    if (!stored.isEmpty()) {
        path = TPath::resolve(presetRoot(0), stored);
        if (!FileExistsAt(path)) {
            const QString projectRoot = presetRoot(1);
            path = projectRoot.isEmpty() ? TPath() : TPath::resolve(projectRoot, stored);
        }
        if (!FileExistsAt(path))
            path.clear();
    }
    // The reference copy belongs to the file it was read from.
    if (path.text() != m_filePath)
        forgetFile();
    m_filePath = path.text();
    m_title = reader.readStringOrLegacy(QString(), TArchiveKey("Tit"), TArchiveKey("tit"));
    updateTitle(false);
    return true;
}

int PresetDomainOfPath(const QString& path)
{
    // Projects have no folders of their own yet, so every path is global.
    (void)path;
    return 0;
}
