#include "lib.qtx/source/documents/meta_document.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/standard_location.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace {

QString StandardFolder(QStandardPaths::StandardLocation location)
{
    return TPath(QStandardPaths::writableLocation(location)).text();
}

QStringList WithoutEmpty(const QStringList& list)
{
    QStringList result;
    for (const QString& item : list) {
        if (!item.isEmpty())
            result.append(item);
    }
    return result;
}

// The fallback of the stored folders: the parent of the application's folder.
QString ApplicationParentFolder()
{
    return TPath::parentPath(SpecialLocationPath(ESpecialLocation::ApplicationTempFolder).text()).text();
}

constexpr struct
{
    TMetaDocument::EFlag flag;
    const char* key;
} kOpenFolderFlags[] = {
    {TMetaDocument::EFlag::KeepLastOpen, "KeepLastOpen2"},
    {TMetaDocument::EFlag::ChangeOpenWithSave, "ChangeOpenWithSave2"},
    {TMetaDocument::EFlag::ResetOpen, "ResetOpen2"},
    {TMetaDocument::EFlag::UseOpenFolderInFileBrowser, "UseOpenPathFileBrowser"},
};

constexpr struct
{
    TMetaDocument::EFlag flag;
    const char* key;
} kSaveFolderFlags[] = {
    {TMetaDocument::EFlag::KeepLastSave, "KeepLastSave2"},
    {TMetaDocument::EFlag::ChangeSaveWithOpen, "ChangeSaveWithOpen2"},
    {TMetaDocument::EFlag::ResetSave, "ResetSave2"},
    {TMetaDocument::EFlag::UseSaveFolderInFileBrowser, "UseSavePathFileBrowser"},
};

// Lists with more entries than this are damaged; the reader stops there.
constexpr int32_t kMaxFavouriteFolders = 1000;

} // namespace

TMetaDocument::TMetaDocument(const char* key, int32_t id, const char* sortKey)
    : m_id(id)
    , m_key(key)
    , m_sortKey(sortKey && *sortKey ? QByteArray(sortKey) : QByteArrayLiteral("zzz"))
{
    const QString documents = StandardFolder(QStandardPaths::DocumentsLocation);
    m_initialOpenFolder = documents;
    m_initialSaveFolder = documents;
    m_defaultFavouriteFolders = WithoutEmpty({documents, StandardFolder(QStandardPaths::DesktopLocation)});
    m_defaultUntitledName = QCoreApplication::translate("Audio", "Untitled");
    m_flags = EFlag::RevealAllowed | EFlag::StripExtension | EFlag::KeepLastOpen | EFlag::ChangeOpenWithSave
              | EFlag::FolderPreferences | EFlag::DefaultOpenFilter;
    if (TDocManager* manager = GetDocManager())
        manager->registerMetaDocument(this);
}

TMetaDocument::~TMetaDocument()
{
    if (TDocManager* manager = GetDocManager())
        manager->unregisterMetaDocument(this);
}

// --- factory operations: none in the base ---

TRetainPtr<TDocument> TMetaDocument::openDocument(QWidget*, const QString&, const TDocMementoPtr&, bool, bool, bool,
                                                  const TOpenContext&, bool*)
{
    return {};
}

TRetainPtr<TDocument> TMetaDocument::prepareOpen(QWidget*, const QString&, int, bool)
{
    return {};
}

TRetainPtr<TDocument> TMetaDocument::createDocument(QWidget*, TDocument*, int, bool)
{
    return {};
}

TRetainPtr<TDocument> TMetaDocument::createBoundToPaths(QWidget* window, const QStringList& paths)
{
    TRetainPtr<TDocument> document = createDocument(window, nullptr, 0, false);
    if (document)
        document->bindToPaths(paths, false);
    return document;
}

TRetainPtr<TDocument> TMetaDocument::createBoundToPath(QWidget* window, const QString& path)
{
    return createBoundToPaths(window, QStringList{path});
}

TDocMementoPtr TMetaDocument::createMemento()
{
    return std::make_shared<ADocMemento>();
}

QString TMetaDocument::variantName(const QString&, int)
{
    return {};
}

bool TMetaDocument::beginBatch(int)
{
    return true;
}

void TMetaDocument::endBatch() {}

IDocView* TMetaDocument::createView(QObject*, TDocument*)
{
    return nullptr;
}

int TMetaDocument::classifyFile(const QString&)
{
    return 0;
}

TRetainPtr<TDocument> TMetaDocument::openFile(QWidget*, const QString&, int)
{
    return {};
}

// --- filters ---

const TFileDialogFilter& TMetaDocument::openFilter()
{
    if (!m_openFilterBuilt) {
        if (!m_openFilterText.isEmpty())
            m_openFilter = TFileDialogFilter(m_openFilterText, m_allFilesLabel, QString(), false);
        else if (m_openFilterBuilder)
            m_openFilter = m_openFilterBuilder();
        if (m_openFilter.count() == 0)
            m_openFilter.resetToAnyType();
        m_openFilterBuilt = true;
    }
    return m_openFilter;
}

TFileDialogFilter TMetaDocument::saveFilter(const TSaveRequest& request, const TFileFormatPtr& format,
                                            const TSaveOptionsPtr& options) const
{
    if (m_saveFilterBuilder)
        return m_saveFilterBuilder(request, format, options);
    return TFileDialogFilter(m_saveFilterText, QString(), QString(), false);
}

bool TMetaDocument::acceptsFile(const QString& path, int)
{
    const QString suffix = ExtractFileSuffix(path, NoSuffixes);
    return !suffix.isEmpty() && openFilter().supportsExtension(suffix);
}

bool TMetaDocument::acceptsThroughOtherTypes(const QString& path)
{
    if (TDocManager* manager = GetDocManager()) {
        for (const QByteArray& key : std::as_const(m_acceptedTypes)) {
            TMetaDocument* other = manager->findMetaDocument(key);
            if (other && other != this && other->acceptsFile(path, 0))
                return true;
        }
    }
    const QString suffix = ExtractFileSuffix(path, NoSuffixes);
    return !suffix.isEmpty() && m_extraSuffixes.contains(suffix, Qt::CaseInsensitive);
}

bool TMetaDocument::acceptsAll(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    for (const QString& path : paths) {
        if (!acceptsFile(path, 0))
            return false;
    }
    return true;
}

bool TMetaDocument::acceptsAllUrls(const QList<QUrl>& urls)
{
    if (const auto& refuses = DocumentUiHooks().refusesDrops; refuses && refuses())
        return false;
    QStringList paths;
    for (const QUrl& url : urls)
        paths.append(TPath::fromUrl(url).text());
    return acceptsAll(paths);
}

bool TMetaDocument::acceptsDroppedFiles(const QStringList& paths)
{
    if (acceptsAll(paths))
        return true;
    if (TDocManager* manager = GetDocManager()) {
        for (const QByteArray& key : std::as_const(m_acceptedTypes)) {
            TMetaDocument* other = manager->findMetaDocument(key);
            if (other && other != this && other->acceptsAll(paths))
                return true;
        }
    }
    if (paths.isEmpty() || m_extraSuffixes.isEmpty())
        return false;
    for (const QString& path : paths) {
        if (!acceptsThroughOtherTypes(path))
            return false;
    }
    return true;
}

QStringList TMetaDocument::existingOpenablePaths(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths) {
        if (acceptsFile(path, 0) && PathExists(TPath(path), kPathFile))
            result.append(path);
    }
    return result;
}

// --- folders ---

QString TMetaDocument::initialOpenFolder() const
{
    if (!m_lastOpenFolder.isEmpty())
        return m_lastOpenFolder;
    TPath folder(m_initialOpenFolder);
    for (int step = 0; step < 3 && !folder.isEmpty() && !PathExists(folder, kPathFolder); ++step)
        folder = TPath::parentPath(folder.text());
    return folder.text();
}

QString TMetaDocument::currentSaveFolder() const
{
    return m_lastSaveFolder.isEmpty() ? m_initialSaveFolder : m_lastSaveFolder;
}

void TMetaDocument::updateOpenPathHistory(const QString& folder)
{
    if (testFlag(EFlag::KeepLastOpen))
        m_lastOpenFolder = folder;
    if (testFlag(EFlag::ChangeSaveWithOpen))
        m_lastSaveFolder = folder;
    qCInfo(LogFileSystem).noquote() << "updateOpenPathHistory" << m_key << TPath::nativeText(m_lastOpenFolder)
                                    << TPath::nativeText(m_lastSaveFolder);
}

void TMetaDocument::updateSavePathHistory(const QString& folder, bool force)
{
    if (testFlag(EFlag::KeepLastSave) || force)
        m_lastSaveFolder = folder;
    if (testFlag(EFlag::ChangeOpenWithSave))
        m_lastOpenFolder = folder;
    qCInfo(LogFileSystem).noquote() << "updateSavePathHistory" << m_key << TPath::nativeText(m_lastOpenFolder)
                                    << TPath::nativeText(m_lastSaveFolder);
}

// --- templates ---

QString TMetaDocument::templatePath(const QString& name)
{
    QString folderName = QString::fromLatin1(m_key);
    const TDocManager* manager = GetDocManager();
    const QString variant = manager ? manager->templateVariant() : QString();
    if (!variant.isEmpty()) {
        if (!variant.startsWith(u'_') && !variant.startsWith(u'-'))
            folderName += u'-';
        folderName += variant;
    }
    const QString extension = m_tag ? QString::fromLatin1(m_tag) : m_defaultExtension;
    const QString fileName = (name.isEmpty() ? QStringLiteral("Def") : name) + u'.' + extension;
    return TPath(TPath(SettingsFolder().text(), QStringLiteral("Presets"), QStringLiteral("Templates")).text(),
                 folderName, fileName)
        .text();
}

QString TMetaDocument::defaultTemplatePath()
{
    if (m_defaultTemplateName.isEmpty())
        return {};
    const QString path = templatePath(m_defaultTemplateName);
    return PathExists(TPath(path), kPathFile) ? path : QString();
}

// --- icons ---

void TMetaDocument::setIcon(const QIcon& icon)
{
    m_baseIcon = icon;
    m_iconCache.clear();
}

QIcon TMetaDocument::icon(QObject* context)
{
    const TDocumentUiHooks& hooks = DocumentUiHooks();
    const int generation = hooks.colorSchemeGeneration ? hooks.colorSchemeGeneration() : 0;
    if (generation != m_iconGeneration) {
        m_iconCache.clear();
        m_iconGeneration = generation;
    }
    const QByteArray cacheKey = context ? QByteArray(context->metaObject()->className())
                                        : QByteArrayLiteral("TMetaDocument");
    if (const auto found = m_iconCache.constFind(cacheKey); found != m_iconCache.cend())
        return found.value();
    if (m_baseIcon.isNull() && !m_iconName.isEmpty() && hooks.namedIcon)
        m_baseIcon = hooks.namedIcon(QString::fromLatin1(m_iconName) + QStringLiteral(" 16"));
    const QIcon prepared = hooks.prepareIcon ? hooks.prepareIcon(m_baseIcon, context, context ? 1 : 2) : m_baseIcon;
    m_iconCache.insert(cacheKey, prepared);
    return prepared;
}

QIcon TMetaDocument::iconForDisplay(QObject* context)
{
    const QIcon base = icon(context);
    const QByteArray cacheKey = QByteArray::number(base.cacheKey()) + "_save_hint";
    if (const auto found = m_iconCache.constFind(cacheKey); found != m_iconCache.cend())
        return found.value();
    const TDocumentUiHooks& hooks = DocumentUiHooks();
    const QIcon hint = hooks.namedIcon ? hooks.namedIcon(QStringLiteral("save 10")) : QIcon();
    constexpr int kSize = 16;
    constexpr int kHintSize = 10;
    QPixmap pixmap = base.pixmap(kSize);
    if (pixmap.isNull()) {
        pixmap = QPixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
    }
    if (!hint.isNull()) {
        QPainter painter(&pixmap);
        painter.drawPixmap(kSize - kHintSize, kSize - kHintSize, hint.pixmap(kHintSize));
    }
    const QIcon marked(pixmap);
    m_iconCache.insert(cacheKey, marked);
    return marked;
}

// --- settings ---

bool TMetaDocument::readSettings(TArchiveDeserializer& reader)
{
    if (testFlag(EFlag::NotAFile))
        return false;
    const QString fallbackFolder = ApplicationParentFolder();

    m_initialOpenFolder = reader.readPath(TPath(m_initialOpenFolder.isEmpty() ? fallbackFolder : m_initialOpenFolder),
                                          "InitOpenPath7")
                              .text();
    for (const auto& entry : kOpenFolderFlags)
        setFlag(entry.flag, reader.readBool(testFlag(entry.flag), entry.key));
    if (testFlag(EFlag::ResetOpen))
        m_lastOpenFolder = m_initialOpenFolder;
    else
        m_lastOpenFolder = reader.readPath(TPath(m_initialOpenFolder), "LastOpenPath7").text();

    m_initialSaveFolder = reader.readPath(TPath(m_initialSaveFolder.isEmpty() ? fallbackFolder : m_initialSaveFolder),
                                          "InitSavePath7")
                              .text();
    for (const auto& entry : kSaveFolderFlags)
        setFlag(entry.flag, reader.readBool(testFlag(entry.flag), entry.key));
    if (testFlag(EFlag::ResetSave))
        m_lastSaveFolder = m_initialSaveFolder;
    else
        m_lastSaveFolder = reader.readPath(TPath(m_initialSaveFolder), "LastSavePath7").text();

    m_lastUsedOpenFilter = reader.readCString(m_lastUsedOpenFilter, "lastUsedOpenFilter");
    m_lastUsedSaveFilter = reader.readCString(m_lastUsedSaveFilter, "lastUsedSaveFilter");
    m_orientation = reader.readInt(m_orientation, "Orientation");

    {
        const TArchiveReadSection favourites(reader, "FavoritePaths2");
        if (favourites.exists()) {
            m_favouriteFolders.clear();
            const int32_t count = std::min(reader.readInt(0, "cnt"), kMaxFavouriteFolders);
            for (int32_t i = 0; i < count; ++i) {
                const QString folder = reader.readString(QString(), TArchiveKey("itm", i));
                if (!folder.isEmpty())
                    m_favouriteFolders.append(folder);
            }
        }
    }
    if (m_favouriteFolders.isEmpty())
        m_favouriteFolders = m_defaultFavouriteFolders;

    if (reader.hasKey("DefTemplateName3"))
        m_defaultTemplateName = reader.readString(m_defaultTemplateName, "DefTemplateName3");
    else
        m_defaultTemplateName = reader.readString(m_defaultTemplateName, "DefTemplateName2");
    return true;
}

void TMetaDocument::writeSettings(TArchiveSerializer& writer)
{
    if (testFlag(EFlag::NotAFile))
        return;
    writer.writeString(m_initialOpenFolder, "InitOpenPath7");
    writer.writeString(m_lastOpenFolder, "LastOpenPath7");
    writer.writeString(m_initialSaveFolder, "InitSavePath7");
    writer.writeString(m_lastSaveFolder, "LastSavePath7");
    for (const auto& entry : kOpenFolderFlags)
        writer.writeBool(testFlag(entry.flag), entry.key);
    for (const auto& entry : kSaveFolderFlags)
        writer.writeBool(testFlag(entry.flag), entry.key);
    writer.writeCString(m_lastUsedOpenFilter, "lastUsedOpenFilter");
    writer.writeCString(m_lastUsedSaveFilter, "lastUsedSaveFilter");
    writer.writeInt(m_orientation, "Orientation");
    // An empty list stands for the defaults, as the reader takes it.
    if (!m_favouriteFolders.isEmpty() && m_favouriteFolders != m_defaultFavouriteFolders) {
        const TArchiveWriteSection favourites(writer, "FavoritePaths2");
        writer.writeInt(int32_t(m_favouriteFolders.size()), "cnt");
        for (qsizetype i = 0; i < m_favouriteFolders.size(); ++i)
            writer.writeString(m_favouriteFolders[i], TArchiveKey("itm", int32_t(i)));
    }
    writer.writeString(m_defaultTemplateName, "DefTemplateName3");
}
