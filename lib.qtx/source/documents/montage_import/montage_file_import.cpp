#include "lib.qtx/source/documents/montage_import/montage_file_import.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

namespace {

constexpr qint64 kCompareBlockSize = 1024 * 1024;
// A registry of a few thousand imports is far below this.
constexpr int64_t kMaxImportRegistrySize = 64 * 1024 * 1024;
constexpr int32_t kMaxImportRegistryEntries = 1000000;

TImportFileCopier& Copier()
{
    static TImportFileCopier copier;
    return copier;
}

bool CopyOne(const QString& source, const QString& target)
{
    if (const TImportFileCopier& copier = Copier())
        return copier(source, target);
    return CopyFileWithMessage(TPath(source), TPath(target), true, 0, false);
}

QString Folded(const QString& text)
{
    return text.toCaseFolded();
}

// The real location of a path: the existing part resolved through its
// symbolic links, the rest appended as written.
QString CanonicalLocation(const QString& systemPath)
{
    QFileInfo info(systemPath);
    QStringList missing;
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        missing.prepend(info.fileName());
        if (parent == info.absoluteFilePath())
            return {};
        info = QFileInfo(parent);
    }
    QString canonical = info.canonicalFilePath();
    for (const QString& part : std::as_const(missing))
        canonical += u'/' + part;
    return canonical;
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString canonicalFolder = CanonicalLocation(TPath(folder).toSystemPath());
    const QString canonicalPath = CanonicalLocation(TPath(path).toSystemPath());
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return false;
    return canonicalPath.startsWith(canonicalFolder + u'/');
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return PathExists(TPath(a), 0);
    return SameFileContents(a, b);
}

QString FolderForType(const QString& file)
{
    TDocManager* manager = GetDocManager();
    if (!manager)
        return QStringLiteral("other");
    for (TMetaDocument* type : manager->metaDocuments()) {
        if (type && type->acceptsFile(file, 0))
            return type->displayName();
    }
    return QStringLiteral("other");
}

struct TCopyPair
{
    QString source;
    QString target;
};

void DeleteCopies(const QStringList& copies)
{
    for (const QString& copy : copies)
        (void)DeleteFileWithMessage(TPath(copy), false, 0);
}

// Copies every pair or none: after the first failure the rest is skipped
// and what this call copied is deleted again. The copies made are added to
// made, so that a later failure of the import can remove them too.
bool CopyPairsOrNone(const QList<TCopyPair>& pairs, QStringList* made)
{
    QStringList copied;
    for (const TCopyPair& pair : pairs) {
        // A destination that already is the same file was not made here.
        if (SameFile(pair.source, pair.target))
            continue;
        if (!CopyOne(pair.source, pair.target)) {
            qCWarning(LogFileSystem).noquote() << "Import copy failed:" << TPath::nativeText(pair.source);
            DeleteCopies(copied);
            return false;
        }
        copied.append(pair.target);
    }
    made->append(copied);
    return true;
}

bool LessNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

void ReadMap(TArchiveDeserializer& reader, const char* key, TNoCaseOrderedMap& map)
{
    map.clear();
    if (!reader.hasKey(key))
        return;
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return;
    const int32_t count = std::min(reader.readInt(0, "cnt"), kMaxImportRegistryEntries);
    for (int32_t i = 0; i < count; ++i) {
        const QString name = reader.readString(QString(), TArchiveKey("key", i));
        const TArchiveReadSection value(reader, TArchiveKey("val", i));
        if (!value.exists() || name.isEmpty())
            continue;
        TImportRegistryEntry entry;
        entry.relativePath = reader.readString(QString(), "rfn");
        entry.sameWithoutCheck = reader.readBool(false, "rsm");
        map.insert(name, entry, true);
    }
}

void WriteMap(TArchiveSerializer& writer, const char* key, const TNoCaseOrderedMap& map)
{
    if (map.isEmpty())
        return;
    const TArchiveWriteSection section(writer, key);
    writer.writeInt(int32_t(map.size()), "cnt");
    for (qsizetype i = 0; i < map.size(); ++i) {
        writer.writeString(map.keyAt(i), TArchiveKey("key", int32_t(i)));
        const TArchiveWriteSection value(writer, TArchiveKey("val", int32_t(i)));
        writer.writeString(map.valueAt(i).relativePath, "rfn");
        writer.writeBool(map.valueAt(i).sameWithoutCheck, "rsm");
    }
}

} // namespace

void SetImportFileCopier(TImportFileCopier copier)
{
    Copier() = std::move(copier);
}

bool IsContainedRelativePath(const QString& relative)
{
    if (relative.isEmpty() || TPath::hasRoot(relative) || TPath::startsWithSeparator(relative) ||
        TPath::hasDriveLetter(relative) || relative.contains(u':'))
        return false;
    const QStringList parts = TPath(relative).text().split(u'\\', Qt::SkipEmptyParts);
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) { return part == QStringLiteral(".."); });
}

bool SameFileContents(const QString& a, const QString& b)
{
    QFile first(TPath(a).toSystemPath());
    QFile second(TPath(b).toSystemPath());
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    if (first.size() != second.size())
        return false;
    QByteArray left(kCompareBlockSize, Qt::Uninitialized);
    QByteArray right(kCompareBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 readLeft = first.read(left.data(), kCompareBlockSize);
        const qint64 readRight = second.read(right.data(), kCompareBlockSize);
        if (readLeft != readRight || readLeft < 0)
            return false;
        if (readLeft == 0)
            return true;
        if (std::memcmp(left.constData(), right.constData(), size_t(readLeft)) != 0)
            return false;
    }
}

// --- the ordered map ---

void TNoCaseOrderedMap::insert(const QString& key, const TImportRegistryEntry& entry, bool replace)
{
    const QString folded = Folded(key);
    if (const auto it = m_index.constFind(folded); it != m_index.cend()) {
        if (replace)
            m_values[it.value()] = entry;
        return;
    }
    m_index.insert(folded, m_keys.size());
    m_keys.append(key);
    m_values.append(entry);
}

const TImportRegistryEntry* TNoCaseOrderedMap::find(const QString& key) const
{
    const auto it = m_index.constFind(Folded(key));
    return it == m_index.cend() ? nullptr : &m_values[it.value()];
}

void TNoCaseOrderedMap::clear()
{
    m_keys.clear();
    m_values.clear();
    m_index.clear();
}

// --- the registry ---

bool TMontageImportRegistry::read(const QString& file)
{
    bySource.clear();
    byName.clear();
    const int64_t size = GetFileSizeWithMessage(TPath(file), false);
    if (size <= 0 || size > kMaxImportRegistrySize)
        return false;
    try {
        TArchiveDeserializer reader(0, file, true, false);
        if (!reader.hasData() || reader.archiveName() != TMontageFileImport::kArchiveRoot)
            return false;
        const TArchiveReadSection state(reader, reader.hasKey("sta") ? "sta" : "cfg");
        if (!state.exists())
            return false;
        ReadMap(reader, "src", bySource);
        ReadMap(reader, "tit", byName);
        return true;
    } catch (const TException& error) {
        qCInfo(LogFileSystem).noquote() << "Import registry not read:" << TPath::nativeText(file) << error.message;
    } catch (const std::exception&) {
        qCInfo(LogFileSystem).noquote() << "Import registry not read:" << TPath::nativeText(file);
    }
    bySource.clear();
    byName.clear();
    return false;
}

bool TMontageImportRegistry::write(const QString& file) const
{
    try {
        if (!CreateDirectoryWithMessage(TPath::parentPath(file), false))
            return false;
        TArchiveSerializer writer(0, TMontageFileImport::kArchiveRoot, file);
        {
            const TArchiveWriteSection state(writer, "sta");
            WriteMap(writer, "src", bySource);
            WriteMap(writer, "tit", byName);
        }
        return writer.saveAs(file);
    } catch (const TException& error) {
        qCInfo(LogFileSystem).noquote() << "Import registry not written:" << TPath::nativeText(file)
                                        << error.message;
        return false;
    }
}

// --- the context ---

TMontageFileImport::TMontageFileImport(IMontageImportTarget* montage, const QString& targetFolder)
    : m_montage(montage)
{
    m_sourceMap.reserve(16);
    if (!montage)
        return;
    m_hasPath = montage->hasFilePath();
    m_dataFolder = TPath(montage->dataFolder()).text();
    m_registryFile = TPath(m_dataFolder, QStringLiteral("system.mon\\file_imports.dat")).text();
    m_registry = &montage->importRegistry();
    setTargetFolder(targetFolder.isEmpty() ? montage->importFolder() : targetFolder);
}

void TMontageFileImport::setTargetFolder(const QString& folder)
{
    const QString text = TPath(folder).text();
    // A target that leaves the data folder is refused; the copies then go
    // to the folder named after their type.
    if (text.isEmpty() || !IsContainedRelativePath(text) ||
        (!m_dataFolder.isEmpty() && !IsInsideFolder(TPath(m_dataFolder, text).text(), m_dataFolder))) {
        if (!text.isEmpty())
            qCWarning(LogFileSystem).noquote() << "Import folder refused:" << TPath::nativeText(text);
        m_targetFolder.clear();
        return;
    }
    m_targetFolder = text;
}

void TMontageFileImport::addToConversionSet(const QString& source)
{
    if (isInConversionSet(source))
        return;
    m_conversionSet.insert(std::lower_bound(m_conversionSet.begin(), m_conversionSet.end(), source, &LessNoCase),
                           source);
}

bool TMontageFileImport::isInConversionSet(const QString& source) const
{
    // Short sets are cheaper to walk than to bisect.
    constexpr qsizetype kLinearSearchLimit = 8;
    if (m_conversionSet.size() <= kLinearSearchLimit) {
        return std::any_of(m_conversionSet.cbegin(), m_conversionSet.cend(), [&source](const QString& entry) {
            return entry.compare(source, Qt::CaseInsensitive) == 0;
        });
    }
    const auto found = std::lower_bound(m_conversionSet.cbegin(), m_conversionSet.cend(), source, &LessNoCase);
    return found != m_conversionSet.cend() && found->compare(source, Qt::CaseInsensitive) == 0;
}

QString TMontageFileImport::trustedCopyPath(const QString& relativePath) const
{
    if (m_dataFolder.isEmpty() || !IsContainedRelativePath(relativePath))
        return {};
    const QString copy = TPath(m_dataFolder, TPath(relativePath).text()).text();
    return IsInsideFolder(copy, m_dataFolder) ? copy : QString();
}

void TMontageFileImport::loadRegistry()
{
    if (!m_registry || m_registry->loaded)
        return;
    m_registry->loaded = true;
    (void)m_registry->read(m_registryFile);
}

bool TMontageFileImport::saveRegistry()
{
    return m_registry && m_registry->write(m_registryFile);
}

// --- the flow ---

QStringList ListCompanionFiles(const QString& path, const QStringList* more)
{
    QStringList companions;
    QString marker = path;
    ChangeFileSuffix(marker, u"mrk", AllSuffixes);
    if (marker != path && PathExists(TPath(marker), 0))
        companions.append(marker);
    if (TDocManager* manager = GetDocManager()) {
        if (TMetaDocument* audio = manager->metaDocumentById(kWaveTypeId)) {
            const QString variant = audio->variantName(path, 2);
            if (!variant.isEmpty() && PathExists(TPath(variant), 0) && !companions.contains(variant))
                companions.append(variant);
        }
    }
    if (more) {
        for (const QString& suffix : *more) {
            const QString extra = path + u'.' + suffix;
            if (PathExists(TPath(extra), 0))
                companions.append(extra);
        }
    }
    return companions;
}

QStringList ImportFilesForMontage(QWidget* parent, TMontageFileImport& context, const QStringList& files, bool force)
{
    if (!context.hasPath() || !context.registry()) {
        for (const QString& file : files)
            context.mapSource(file, file);
        return files;
    }
    context.loadRegistry();
    TMontageImportRegistry& registry = *context.registry();
    QStringList known;
    QStringList fresh;
    for (const QString& file : files) {
        const TImportRegistryEntry* entry = registry.bySource.find(file);
        if (!entry)
            entry = registry.byName.find(TPath::fileName(file));
        QString copy;
        if (entry)
            copy = context.trustedCopyPath(entry->relativePath);
        bool reuse = false;
        if (!copy.isEmpty()) {
            // The old flag is trusted only for a copy inside the data folder.
            reuse = (entry->sameWithoutCheck && PathExists(TPath(copy), 0)) || SameFile(copy, file);
        }
        if (reuse) {
            if (const TImportRegistryEntry* chained = registry.bySource.find(copy);
                chained && chained->sameWithoutCheck) {
                const QString further = context.trustedCopyPath(chained->relativePath);
                if (!further.isEmpty())
                    copy = further;
            }
            known.append(copy);
            context.mapSource(file, copy);
        } else {
            fresh.append(file);
            context.mapSource(file, file);
        }
    }
    if (fresh.isEmpty()) {
        if (context.conversionSet().isEmpty())
            return known;
        force = true;
    }

    bool copy = true;
    QString folder = context.targetFolder();
    if (!force && !context.montage()->askImport(parent, int(fresh.size()), &copy, &folder))
        return {};
    context.setTargetFolder(folder);
    if (copy)
        return CopyFilesIntoMontage(parent, context, fresh);
    // Not copied, but what must be converted is converted all the same.
    QStringList toConvert;
    for (const QString& file : std::as_const(fresh)) {
        if (context.isInConversionSet(file))
            toConvert.append(file);
    }
    if (!toConvert.isEmpty())
        return CopyFilesIntoMontage(parent, context, toConvert);
    return fresh;
}

QStringList CopyFilesIntoMontage(QWidget*, TMontageFileImport& context, const QStringList& files)
{
    if (!context.registry())
        return {};
    QList<TCopyPair> copies;
    QList<TCopyPair> conversions;
    QList<TCopyPair> companions;
    QStringList result;
    QHash<QString, QString> mapped;
    QSet<QString> pairedSources;
    // Names taken in this call, so that two sources of one name get two copies.
    QSet<QString> takenTargets;
    for (const QString& file : files) {
        if (pairedSources.contains(Folded(file)))
            continue;
        const QString sub = context.targetFolder().isEmpty() ? FolderForType(file) : context.targetFolder();
        QString safeSub = sub;
        if (!IsContainedRelativePath(safeSub))
            safeSub = QStringLiteral("other");
        const QString folder = TPath(context.dataFolder(), safeSub).text();
        if (!CreateDirectoryWithMessage(TPath(folder), false))
            return {};
        QString target;
        const QString name = TPath::fileName(file);
        for (int number = 1;; ++number) {
            QString candidate = name;
            if (number > 1) {
                const auto [stem, suffix] = TPath::splitName(name);
                candidate = stem + QStringLiteral("_%1").arg(number) + (suffix.isEmpty() ? QString() : u'.' + suffix);
            }
            target = TPath(folder, candidate).text();
            if (!PathExists(TPath(target), 3) && !takenTargets.contains(Folded(target)))
                break;
        }
        takenTargets.insert(Folded(target));
        pairedSources.insert(Folded(file));
        if (context.isInConversionSet(file))
            conversions.append({file, target});
        else
            copies.append({file, target});
        mapped.insert(file, target);
        for (const QString& companion : ListCompanionFiles(file, nullptr)) {
            if (pairedSources.contains(Folded(companion)))
                continue;
            pairedSources.insert(Folded(companion));
            QString companionTarget = target;
            if (TPath::hasSuffix(companion, "mrk"))
                ChangeFileSuffix(companionTarget, u"mrk", AllSuffixes);
            else
                companionTarget = target + u'.' + TPath::splitName(companion).second;
            companions.append({companion, companionTarget});
        }
    }

    const TScopedWaitCursor waitCursor;
    // Whatever fails, nothing of this import stays in the data folder
    // unregistered.
    QStringList made;
    if (!CopyPairsOrNone(copies, &made) || !CopyPairsOrNone(companions, &made)) {
        DeleteCopies(made);
        ShowWarningMessage(QCoreApplication::translate("TMontageFileImport", "File Copy Error."));
        return {};
    }
    for (const TCopyPair& pair : std::as_const(conversions)) {
        if (!context.montage() || !context.montage()->convertAudioFile(pair.source, pair.target)) {
            qCWarning(LogFileSystem).noquote() << "Import conversion failed:" << TPath::nativeText(pair.source);
            if (PathExists(TPath(pair.target), 0))
                made.append(pair.target);
            DeleteCopies(made);
            ShowWarningMessage(
                QCoreApplication::translate("TMontageFileImport", "Error occurred during audio file resampling."));
            return {};
        }
        made.append(pair.target);
    }
    TMontageImportRegistry& registry = *context.registry();
    for (auto it = mapped.cbegin(); it != mapped.cend(); ++it) {
        context.mapSource(it.key(), it.value());
        const TImportRegistryEntry entry{MakeRelativePath(context.dataFolder(), it.value()), false};
        // A new copy of a registered source replaces the stale entry, or
        // every later insertion would copy the file again.
        registry.bySource.insert(it.key(), entry, true);
        registry.byName.insert(TPath::fileName(it.key()), entry, false);
    }
    for (const TCopyPair& pair : std::as_const(copies))
        result.append(pair.target);
    for (const TCopyPair& pair : std::as_const(conversions))
        result.append(pair.target);
    (void)context.saveRegistry();
    return result;
}

QList<TRetainPtr<TDocument>> ImportAndOpenFilesForMontage(QWidget* parent, TMetaDocument* type,
                                                          const QStringList& files, TMontageFileImport& context,
                                                          bool force)
{
    const QStringList paths = ImportFilesForMontage(parent, context, files, force);
    TDocManager* manager = GetDocManager();
    if (paths.isEmpty() || !manager || !type)
        return {};
    const QList<TRetainPtr<TDocument>> opened = manager->openFilesOfType(
        parent, paths, type, false, false, 0, {}, TDocViewPlacement::makeDefault());
    QList<TRetainPtr<TDocument>> result;
    for (const QString& file : files) {
        const QString used = context.sourceMap().value(file);
        if (used.isEmpty())
            continue;
        const QString name = TPath::fileName(used);
        for (const TRetainPtr<TDocument>& document : opened) {
            if (document && TPath::fileName(document->filePath(0)) == name) {
                result.append(document);
                break;
            }
        }
    }
    return result;
}
