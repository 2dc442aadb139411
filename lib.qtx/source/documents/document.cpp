#include "lib.qtx/source/documents/document.h"

#include "foundation/containers/object_id.h"
#include "foundation/logging/log_categories.h"
#include "foundation/numbers/number_text.h"
#include "foundation/paths/file_path_union.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "foundation/threads/thread_context.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <exception>

namespace {

QString NormalizedPath(const QString& path)
{
    // A text without "/" is already in the TPath form; the manager asks
    // every document this for every open.
    return path.contains(u'/') ? TPath(path).text() : path;
}

QStringList NormalizedPaths(const QStringList& paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const QString& path : paths)
        result.append(NormalizedPath(path));
    return result;
}

QString NativeFolder(const QString& path)
{
    return TPath::parentPath(path).toNativeText();
}

bool IsShiftHeld()
{
    if (const TGuiApplication* application = TheGuiApplication())
        return application->keyboardModifiers().testFlag(Qt::ShiftModifier);
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace

bool IsQuittingIrreversibly()
{
    if (const auto& quitting = DocumentUiHooks().quittingIrreversibly)
        return quitting();
    const TApplication* application = TheApplication();
    return application && application->isQuitting();
}

// --- construction ---

TDocument::TDocument(TMetaDocument* type, const QString& path, const UntitledNameSpec& untitled)
    : TDocument(type, path, untitled, 0)
{
}

TDocument::TDocument(TMetaDocument* type, const QString& path, const UntitledNameSpec& untitled,
                     int32_t initialReferenceCount)
    : m_referenceCount(initialReferenceCount)
    , m_type(type)
    , m_manager(GetDocManager())
    , m_creationTime(QDateTime::currentDateTime())
    , m_sessionId(NewUniqueId())
{
    m_recordInRecentFiles = type && type->testFlag(TMetaDocument::EFlag::RecordInRecentFiles);
    if (!path.isEmpty())
        m_filePaths.append(NormalizedPath(path));
    else
        setUntitledName(untitled);
    registerWithManager();
}

TDocument::TDocument(const TDocument& model)
    : QAbstractItemModel()
    , AControllableParameterProxy()
    , m_type(model.m_type)
    , m_recordInRecentFiles(model.m_recordInRecentFiles)
    , m_manager(model.m_manager)
    , m_creationTime(QDateTime::currentDateTime())
    , m_sessionId(NewUniqueId())
{
    setUntitledName({});
    registerWithManager();
}

TDocument::~TDocument()
{
    if (m_manager)
        m_manager->removeDocument(this);
    if (m_destructionCallback)
        m_destructionCallback(this);
}

void TDocument::registerWithManager()
{
    if (m_manager)
        m_manager->addDocument(this);
}

// --- reference count ---

void TDocument::release(TDocument* document) noexcept
{
    if (document == nullptr)
        return;
    if (document->m_referenceCount.fetch_sub(1) == 1)
        document->deferredDestroy();
}

void TDocument::deferredDestroy()
{
    if (IsMainThread()) {
        if (m_referenceCount.load() <= 1 && m_clients.isEmpty())
            doc_destroy();
        return;
    }
    // Repeats the release on the main thread, where the document may be
    // deleted; a document deleted by then is left alone.
    QPointer<TDocument> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (TDocument* document = guard.data()) {
                document->retain();
                release(document);
            }
        },
        Qt::QueuedConnection);
}

// --- lock ---

void TDocument::lock()
{
    if (m_lockCount.fetch_add(1) + 1 == 1)
        emit signalLockedDocument(true);
}

void TDocument::unlock()
{
    if (m_lockCount.fetch_sub(1) - 1 == 0)
        emit signalLockedDocument(false);
}

// --- paths and names ---

QString TDocument::filePath(int index) const
{
    return index >= 0 && index < m_filePaths.size() ? m_filePaths[index] : QString();
}

QString TDocument::untitledKey() const
{
    const QString extension = m_type ? m_type->defaultExtension() : QString();
    return QStringLiteral("<%1>.%2").arg(m_sessionId.value()).arg(extension);
}

QString TDocument::documentKey() const
{
    return hasFilePath() ? m_filePaths.first() : untitledKey();
}

QString TDocument::folder() const
{
    return hasFilePath() ? TPath::parentPath(m_filePaths.first()).text() : QString();
}

QString TDocument::folderOrDefault()
{
    const QString result = folder();
    return result.isEmpty() ? doc_defaultFolder() : result;
}

TFilePathUnion TDocument::filePathUnion() const
{
    if (!hasFilePath()) {
        TFilePathUnion untitled;
        untitled.title = m_untitledDisplayName;
        return untitled;
    }
    if (m_type && m_type->pathUnionParser()) {
        const QList<TFilePathUnion> unions = m_type->pathUnionParser()->parse(m_filePaths);
        if (!unions.isEmpty())
            return unions.first();
    }
    return TFilePathUnion(m_filePaths.first());
}

QString TDocument::filePathUnionText() const
{
    const TFilePathUnion pathUnion = filePathUnion();
    if (pathUnion.names.isEmpty())
        return pathUnion.title;
    return pathUnion.names.join(QStringLiteral(" | ")) + QStringLiteral(" (")
           + TPath(pathUnion.folder).toNativeText() + u')';
}

void TDocument::setFirstFileName(const QString& name)
{
    if (hasFilePath())
        m_filePaths[0] = TPath(TPath::parentPath(m_filePaths.first()).text(), name).text();
}

void TDocument::appendFilePath(const QString& path)
{
    m_filePaths.append(NormalizedPath(path));
}

void TDocument::resetUntitledState()
{
    m_untitledNumber = 0;
    m_untitledBaseName.clear();
    m_untitledNameIsGeneric = false;
    m_untitledDisplayName.clear();
}

void TDocument::bindToPaths(const QStringList& paths, bool fileOnDisk)
{
    m_filePaths = NormalizedPaths(paths);
    m_fileOnDisk = fileOnDisk;
    resetUntitledState();
}

void TDocument::bindToPath(const QString& path, bool fileOnDisk)
{
    bindToPaths(QStringList{path}, fileOnDisk);
}

void TDocument::setUntitledName(const UntitledNameSpec& untitled)
{
    m_filePaths.clear();
    makeUntitledName(untitled);
}

void TDocument::makeUntitledName(const UntitledNameSpec& untitled)
{
    if (!untitled.name.isEmpty()) {
        m_untitledBaseName = untitled.name;
        m_untitledNameIsGeneric = untitled.generic;
    } else if (m_untitledBaseName.isEmpty()) {
        m_untitledBaseName = m_type ? m_type->defaultUntitledName() : QString();
    }

    const int32_t ownTypeId = m_type ? m_type->id() : 0;
    const bool isGroup = ownTypeId == kFileGroupTypeId;
    const auto conflicts = [&](const TDocument* other, int32_t number) {
        if (other == this || !other->hasViews() || other->m_untitledNumber != number
            || other->m_untitledBaseName != m_untitledBaseName)
            return false;
        const int32_t otherTypeId = other->m_type ? other->m_type->id() : 0;
        if (isGroup)
            return otherTypeId == ownTypeId;
        return otherTypeId != kFileGroupTypeId && otherTypeId != kProjectTypeId;
    };

    int32_t number = 1;
    if (m_manager) {
        // A conflict restarts the scan, so the number is free of every
        // document, also of those before the conflicting one.
        bool restart = true;
        while (restart) {
            restart = false;
            for (const TDocument* other : m_manager->documents()) {
                if (conflicts(other, number)) {
                    ++number;
                    restart = true;
                    break;
                }
            }
        }
    }
    m_untitledNumber = number;
    m_untitledDisplayName = number > 1 ? m_untitledBaseName + u' ' + QString::number(number) : m_untitledBaseName;
    emit signalNewFilePath();
}

void TDocument::setSource(TDocSessionId sourceId)
{
    m_sourceId = sourceId;
    const TDocumentSourceInfo info = m_manager ? m_manager->sourceInfoOfSession(sourceId) : TDocumentSourceInfo();
    m_sourcePath = info.firstPath;
    if (hasFilePath())
        return;
    if (!info.firstPath.isEmpty())
        setUntitledName({TPath::fileName(info.firstPath), false});
    else if (!info.untitledBaseName.isEmpty())
        setUntitledName({info.untitledBaseName, info.untitledNameIsGeneric});
}

bool TDocument::hasDefaultUntitledName() const
{
    return isUntitled() && m_type
           && QString::compare(m_untitledBaseName, m_type->defaultUntitledName(), Qt::CaseInsensitive) == 0;
}

QString TDocument::suggestedBaseName() const
{
    const QString name = hasFilePath() ? TPath::baseName(m_filePaths.first()).trimmed() : QString();
    if (!name.isEmpty())
        return name;
    if (hasDefaultUntitledName() || m_untitledNameIsGeneric)
        return {};
    return m_untitledBaseName.trimmed();
}

QString TDocument::suggestedBaseNameOrType() const
{
    const QString name = suggestedBaseName();
    return name.isEmpty() && m_type ? m_type->displayName() : name;
}

QString TDocument::fileNameText(int kind) const
{
    if (!hasFilePath())
        return m_untitledBaseName;
    QStringList parts;
    for (const QString& path : m_filePaths) {
        switch (kind) {
        case 0:
            parts.append(TPath::nativeText(path));
            break;
        case 1:
            parts.append(NativeFolder(path));
            break;
        case 2:
            parts.append(TPath::fileName(TPath::parentPath(path).text()));
            break;
        case 3:
            parts.append(TPath::fileName(path));
            break;
        case 4:
            parts.append(TPath::baseName(path));
            break;
        case 5:
            parts.append(TPath::splitName(path).second);
            break;
        default:
            break;
        }
    }
    return parts.join(QStringLiteral(" | "));
}

void TDocument::copyFileNameText(int kind) const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(fileNameText(kind));
}

QString TDocument::fileTypeIdsText()
{
    QList<QByteArray> ids;
    doc_fileTypeIds(&ids, 3);
    QStringList texts;
    for (const QByteArray& id : std::as_const(ids))
        texts.append(QString::fromUtf8(id));
    return texts.join(u'|');
}

QByteArray TDocument::firstFileSuffix() const
{
    if (!hasFilePath() || !m_type || m_type->testFlag(TMetaDocument::EFlag::NotAFile))
        return {};
    return TPath::splitName(m_filePaths.first()).second.toUtf8();
}

void TDocument::revealInFileManager()
{
    if (!hasFilePath() || !m_type || m_type->testFlag(TMetaDocument::EFlag::NotAFile))
        return;
    if (const auto& reveal = GuiHooks().revealInFileManager)
        reveal(m_filePaths.first());
}

void TDocument::viewCaptionAndTip(QString* caption, QString* tip, uint8_t flags)
{
    if (caption)
        *caption = doc_displayName(flags | 0x20 | kNameModifiedMark);
    if (tip) {
        *tip = doc_fileNamesText(kNamesWithExtension | kNamesFullPath);
        const QString extra = doc_extraTitleInfo();
        if (!extra.isEmpty())
            *tip += u'\n' + extra;
    }
}

// --- change status ---

void TDocument::setDataChanged(bool changed)
{
    if (changed == m_dataChanged)
        return;
    m_dataChanged = changed;
    emit signalDataChanged();
}

void TDocument::resetChangeStatus()
{
    if (!m_dataChanged && !m_shownChangeStatus)
        return;
    m_dataChanged = false;
    m_shownChangeStatus = false;
    emit signalUpdatedChangeStatus();
}

bool TDocument::needsSaveQuestion()
{
    return m_shownChangeStatus && !doc_isTypeVirtual() && !doc_isTypeReadOnly();
}

void TDocument::_DataChanged()
{
    const bool modified = doc_isModified();
    if (modified == m_shownChangeStatus)
        return;
    m_shownChangeStatus = modified;
    refreshViewTitles();
    emit signalUpdatedChangeStatus();
}

void TDocument::_notifyAllDataChanged()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

// --- views, clients, users ---

void TDocument::addView(IDocView* view)
{
    if (view == nullptr || m_views.contains(view))
        return;
    m_views.append(view);
    m_closing = false;
}

void TDocument::removeView(IDocView* view)
{
    m_views.removeAll(view);
}

void TDocument::refreshViewTitles()
{
    if (const TGuiApplication* application = TheGuiApplication(); application && application->isInStartupOrLayout())
        return;
    for (IDocView* view : std::as_const(m_views))
        view->refreshCaption();
}

void TDocument::relayToFirstView()
{
    if (!m_views.isEmpty())
        m_views.first()->activateView();
}

int TDocument::askViews(int a, int b, int c)
{
    int answer = 1;
    for (IDocView* view : std::as_const(m_views)) {
        answer = view->askView(a, b, c);
        if (answer == 0)
            break;
    }
    return answer;
}

bool TDocument::anyView(const std::function<bool(IDocView*)>& predicate) const
{
    return std::any_of(m_views.cbegin(), m_views.cend(), predicate);
}

IDocView* TDocument::_ActivateAnyView()
{
    if (m_views.isEmpty())
        return nullptr;
    IDocView* view = m_views.first();
    view->activateView();
    if (const auto& hide = DocumentUiHooks().hideBackstageView)
        hide(1);
    return view;
}

void TDocument::activateAnyViewLater()
{
    DelayedCall(this, "_ActivateAnyView", 0);
}

void TDocument::addClient(TClientOfDocumentsProxy* client)
{
    if (client == nullptr)
        return;
    for (TClientUse& use : m_clients) {
        if (use.client == client) {
            ++use.uses;
            return;
        }
    }
    m_clients.append({client, 1});
    auto& set = client->m_documents;
    set.insert(std::lower_bound(set.begin(), set.end(), this), this);
}

void TDocument::removeClient(TClientOfDocumentsProxy* client, bool oneUse)
{
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                    [client](const TClientUse& use) { return use.client == client; });
    if (found == m_clients.end())
        return;
    if (--found->uses > 0 && oneUse)
        return;
    m_clients.erase(found);
    auto& set = client->m_documents;
    const auto entry = std::lower_bound(set.begin(), set.end(), this);
    if (entry != set.end() && *entry == this)
        set.erase(entry);
    // Only a document nobody holds any more goes: a holder of the last
    // reference would otherwise release a deleted document later.
    if (m_clients.isEmpty() && m_views.isEmpty() && m_referenceCount.load() <= 0)
        doc_destroy();
}

void TDocument::notifyClients()
{
    const QList<TClientUse> clients = m_clients;
    for (const TClientUse& use : clients)
        use.client->documentNotification(this);
}

void TDocument::doc_setUser(bool release, int kind, void* user)
{
    if (m_owner && m_owner.data() != this) {
        m_owner->doc_setUser(release, kind, user);
        return;
    }
    const bool wasEmpty = m_users.empty();
    const auto position = std::lower_bound(m_users.begin(), m_users.end(), user);
    const bool present = position != m_users.end() && *position == user;
    if (release && present)
        m_users.erase(position);
    else if (!release && !present)
        m_users.insert(position, user);
    if (wasEmpty != m_users.empty()) {
        for (IDocView* view : std::as_const(m_views))
            view->documentUsersChanged(release, kind);
    }
}

TClientOfDocumentsProxy::~TClientOfDocumentsProxy()
{
    const std::vector<TDocument*> documents = m_documents;
    for (TDocument* document : documents)
        document->removeClient(this, false);
}

// --- owner, recent files ---

TDocument* TDocument::ownerOrSelf()
{
    return m_owner ? m_owner.data() : this;
}

void TDocument::recordInRecentFiles()
{
    if (!hasFilePath() || !m_recordInRecentFiles || !doc_isRecentFileCandidate(m_filePaths) || !m_manager)
        return;
    m_manager->history().addRecentFile(m_filePaths.join(u'|'), m_type ? m_type->key() : QByteArray(),
                                       QDateTime::currentDateTime(), QDateTime(),
                                       TFilePathHistory::EContext::ClosingFile);
}

bool TDocument::isRecentFileRecordable() const
{
    return m_recordInRecentFiles && !(m_temporary && !m_temporaryPath.isEmpty());
}

void TDocument::markTemporary()
{
    m_temporary = true;
    m_temporaryPath.clear();
}

QList<TRetainPtr<TDocument>> TDocument::retainAll(const QList<TDocument*>& documents)
{
    QList<TRetainPtr<TDocument>> retained;
    retained.reserve(documents.size());
    for (TDocument* document : documents)
        retained.append(TRetainPtr<TDocument>(document));
    return retained;
}

QString TDocument::BracketedText(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("[%1]").arg(text);
}

QString TDocument::StripBrackets(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u'[' || text[first] == u']'))
        ++first;
    while (last > first && (text[last - 1] == u'[' || text[last - 1] == u']'))
        --last;
    return text.mid(first, last - first);
}

// --- closing ---

bool TDocument::close(QWidget* parent, bool force)
{
    if (!IsQuittingIrreversibly() && !doc_queryClose(parent, 0, force))
        return false;
    const TRetainPtr<TDocument> keep(this);
    if (TProject* project = GetProject())
        project->closeDocumentEverywhere(this);
    return true;
}

// --- item model ---

QModelIndex TDocument::index(int, int, const QModelIndex&) const
{
    return {};
}

QModelIndex TDocument::parent(const QModelIndex&) const
{
    return {};
}

int TDocument::rowCount(const QModelIndex&) const
{
    return 0;
}

int TDocument::columnCount(const QModelIndex&) const
{
    return 0;
}

QVariant TDocument::data(const QModelIndex&, int) const
{
    return {};
}

// --- virtual operations ---

void TDocument::doc_destroy()
{
    if (!IsQuittingIrreversibly() && m_shownChangeStatus && m_manager)
        emit m_manager->signalDocumentUpdatedChangeStatus(TDocSessionId());
    emit signalAboutToBeDestroyed(this);
    delete this;
}

QIcon TDocument::doc_icon(QObject* context)
{
    return m_type ? m_type->icon(context) : QIcon();
}

QDateTime TDocument::doc_modificationTime()
{
    if (hasFilePath()) {
        const QFileInfo info(TPath(m_filePaths.first()).toSystemPath());
        if (info.exists())
            return info.lastModified();
    }
    return m_creationTime;
}

bool TDocument::doc_canRenameTo(const QString& path, QString* existing)
{
    if (!QFileInfo::exists(TPath(path).toSystemPath()))
        return true;
    if (existing)
        *existing = path;
    return false;
}

bool TDocument::doc_canRevealFile()
{
    return m_type && m_type->testFlag(TMetaDocument::EFlag::RevealAllowed) && !doc_isSavingInBackground();
}

int TDocument::doc_combinedState(int argument, unsigned flags)
{
    if (m_owner && m_owner.data() != this)
        return m_owner->doc_combinedState(argument, flags);
    int derived = 1;
    if (flags == 0)
        derived = 0;
    else if (flags & 0x20)
        derived = 2;
    else if ((flags & (1u << 17)) == 0)
        derived = 3;
    for (const IDocView* view : std::as_const(m_views)) {
        const int answer = view->combinedState(argument, flags, derived);
        if (answer != derived)
            return answer;
    }
    return derived;
}

bool TDocument::doc_isFile(const QString& path)
{
    if (hasFilePath())
        return m_filePaths.contains(NormalizedPath(path));
    const QString extension = m_type ? m_type->defaultExtension() : QString();
    const bool placeholder = path.startsWith(u'<') && path.endsWith(QStringLiteral(">.") + extension);
    return placeholder && path == untitledKey();
}

QString TDocument::doc_fileNamesText(unsigned flags, QString* folderOut)
{
    if (!hasFilePath()) {
        if (folderOut)
            folderOut->clear();
        if ((flags & kNamesQuoted) == 0)
            return m_untitledDisplayName;
        const TApplication* application = TheApplication();
        const QString open = application ? application->commonText(TApplication::kOpeningQuoteText) : QString(u'"');
        const QString close = application ? application->commonText(TApplication::kClosingQuoteText) : QString(u'"');
        return open + m_untitledDisplayName + close;
    }
    const bool typeShowsExtensions = m_type && m_type->testFlag(TMetaDocument::EFlag::ShowExtensions);
    const bool withExtension = (flags & kNamesWithExtension) || ((flags & kNamesTypeExtensions) && typeShowsExtensions);
    QStringList names;
    for (const QString& path : std::as_const(m_filePaths))
        names.append(TPath::fileName(path, withExtension));
    QString text = names.join(QStringLiteral(" : "));
    if ((flags & kNamesModifiedMark) && doc_isModified() && !doc_isSavingInBackground())
        text += QStringLiteral(" *");
    const TPath firstFolder = TPath::parentPath(m_filePaths.first());
    if (flags & kNamesFullPath)
        text = TPath(firstFolder.text(), text).toNativeText();
    if (flags & kNamesWithFolder)
        text += QStringLiteral(" (") + firstFolder.toNativeText() + u')';
    if (folderOut)
        *folderOut = firstFolder.toNativeText();
    return text;
}

TDocDecoration TDocument::doc_decoration(const TDocDecoration& in, bool plain)
{
    TDocDecoration out = in;
    if (isUntitled() && !(m_type && m_type->testFlag(TMetaDocument::EFlag::FileGroupType))) {
        if (const auto& colour = DocumentUiHooks().newDocumentColor) {
            const QColor newColour = colour();
            if (newColour.isValid())
                out.colour = newColour;
        }
    }
    if (!plain && doc_isModified())
        out.state = 3;
    return out;
}

QString TDocument::doc_displayName(unsigned flags)
{
    QString name;
    if (hasFilePath())
        name = TPath::fileName(m_filePaths.first(), (flags & kNameWithExtension) != 0);
    else
        name = (flags & kNameBase) ? m_untitledBaseName : m_untitledDisplayName;
    if ((flags & kNameModifiedMark) && doc_isModified() && !doc_isSavingInBackground())
        name += QStringLiteral(" *");
    return name;
}

QString TDocument::doc_closeQuestion(unsigned)
{
    const QString typeName = m_type ? m_type->displayName() : QString();
    return typeName + QStringLiteral(": ")
           + DocumentText("%1\nDo you want to save this document before closing it?")
                 .arg(HtmlEmphasis(doc_displayName(kNameWithExtension)));
}

void TDocument::doc_showInfo()
{
    if (m_type && m_type->testFlag(TMetaDocument::EFlag::ShowInformation))
        ShowInformationMessage(doc_infoText());
}

bool TDocument::doc_fileTypeIds(QList<QByteArray>* ids, int)
{
    if (ids == nullptr)
        return false;
    if (!doc_isTypeVirtual() && !isUntitled() && m_type)
        ids->append(m_type->defaultExtension().toUtf8());
    return !ids->isEmpty();
}

bool TDocument::doc_queryClose(QWidget* parent, int flags, bool force)
{
    try {
        if (IsQuittingIrreversibly())
            return true;
        if (doc_isBusy(true, 2))
            return false;
        if (force || IsShiftHeld())
            return true;
        if (!m_type || m_type->testFlag(TMetaDocument::EFlag::NotAFile)
            || m_type->testFlag(TMetaDocument::EFlag::NeverAsksToSave))
            return true;
        if (!hasViews() || !doc_isModified() || doc_isTypeVirtual() || doc_isTypeReadOnly()
            || !m_saveQuestionEnabled)
            return true;
        const int answer = AskQuestion(doc_closeQuestion(unsigned(flags)),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                                       {}, parent);
        if (answer == QMessageBox::Yes)
            return doc_save(parent, {}, doc_syncSaveOnClose());
        if (answer == QMessageBox::No) {
            doc_discardChanges();
            m_saveQuestionEnabled = false;
            return true;
        }
        return false;
    } catch (const TException& error) {
        if (TApplication* application = TheApplication())
            application->logErrorRecord(error, false);
        return false;
    }
}

bool TDocument::doc_isBusy(bool verbose, int purpose)
{
    if (!isLocked())
        return false;
    const bool logging = LogFlow().isInfoEnabled();
    if (!verbose && !logging)
        return true;
    const QString text = (purpose == 2 ? DocumentText("%1 is being processed. It cannot be closed now.")
                                       : DocumentText("%1 is being processed. It cannot be modified now."))
                             .arg(doc_displayName(kNameWithExtension));
    if (logging)
        qCInfo(LogFlow).noquote() << text;
    if (verbose)
        ShowTempInfoMessage(text, 2000);
    return true;
}

TFileFormatPtr TDocument::doc_defaultFileFormat(const TSaveRequest&, const QString&)
{
    return std::make_shared<AFileFormat>();
}

bool TDocument::doc_isTypeVirtual()
{
    return m_type && m_type->testFlag(TMetaDocument::EFlag::NotAFile);
}

bool TDocument::doc_isTypeReadOnly()
{
    return m_type && m_type->testFlag(TMetaDocument::EFlag::NeverAsksToSave);
}

bool TDocument::doc_setFilePaths(const QStringList& paths)
{
    m_filePaths = NormalizedPaths(paths);
    return true;
}

bool TDocument::doc_isNewLocation(const QStringList& paths)
{
    return !(hasFilePath() && m_filePaths == NormalizedPaths(paths));
}

QString TDocument::doc_defaultSaveName()
{
    return m_untitledNameIsGeneric ? QString() : TPath::fileName(filePath(0));
}

QString TDocument::doc_infoText()
{
    const QString separator = QStringLiteral(" : ");
    QStringList lines;
    QString names;
    if (hasFilePath()) {
        QStringList fileNames;
        for (const QString& path : std::as_const(m_filePaths))
            fileNames.append(TPath::fileName(path));
        names = fileNames.join(QStringLiteral(" | "));
    } else {
        names = doc_displayName(0);
    }
    lines.append(DocumentText("Name", "File Name") + separator + names);
    const QString folderText = folder();
    if (!folderText.isEmpty())
        lines.append(DocumentText("Folder") + separator + TPath::nativeText(folderText)
                     + u'/');
    if (hasFilePath()) {
        const QFileInfo info(TPath(m_filePaths.first()).toSystemPath());
        if (info.exists()) {
            const QString which = m_filePaths.size() >= 2
                                      ? QStringLiteral(" (") + TPath::fileName(m_filePaths.first()) + u')'
                                      : QString();
            lines.append(QCoreApplication::translate("Audio", "Size") + separator
                         + ByteSizeToString(double(info.size()), 2050) + which);
            lines.append(QCoreApplication::translate("Audio", "Date") + separator
                         + info.lastModified().toString(Qt::TextDate) + which);
        }
    }
    return lines.join(u'\n');
}

void TDocument::doc_onNewFilePath()
{
    m_untitledNumber = 0;
    emit signalNewFilePath();
}

bool TDocument::doc_writeToFile(QWidget*, const TFileFormatPtr&, const QString&, const TSaveRequest&, bool*,
                                const TSaveOptionsPtr&, bool)
{
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("doc_writeToFile", 501);
    return true;
}

// --- locker ---

TDocumentLocker::TDocumentLocker(TDocument* document)
{
    reset(document);
}

TDocumentLocker::~TDocumentLocker()
{
    if (m_document && m_locked)
        m_document->unlock();
}

void TDocumentLocker::reset(TDocument* document)
{
    if (m_document && m_locked)
        m_document->unlock();
    m_locked = false;
    m_document = document;
    if (m_document) {
        m_document->lock();
        m_locked = true;
    }
}

// --- debugging and meta types ---

QDebug operator<<(QDebug debug, TDocument* document)
{
    const QDebugStateSaver saver(debug);
    if (document == nullptr)
        return debug << "TDocument(null)";
    return debug.noquote() << document->doc_fileNamesText(TDocument::kNamesWithExtension | TDocument::kNamesWithFolder);
}

void RegisterDocumentMetaTypes()
{
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
    RegisterDocSessionIdType();
}
