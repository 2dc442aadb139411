#include "lib.qtx/source/documents/doc_mime_data.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QUrl>

namespace {

QList<QUrl> UrlsOf(const QStringList& paths)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString& path : paths)
        urls.append(TPath::toUrl(path));
    return urls;
}

} // namespace

// --- TDocMimeData ---

TDocMimeData::TDocMimeData() = default;

TDocMimeData::TDocMimeData(TDocument* document, bool withUrls)
{
    if (document == nullptr)
        return;
    m_documentIds.append(document->sessionId());
    m_filePaths = document->filePaths();
    setData(QString::fromLatin1(kDocumentMimeFormat), document->type() ? document->type()->key() : QByteArray());
    if (withUrls && !m_filePaths.isEmpty())
        setUrls(UrlsOf(m_filePaths));
}

TDocMimeData::TDocMimeData(const QString& path)
    : m_filePaths{path}
{
}

TDocMimeData::TDocMimeData(const QStringList& paths)
    : m_filePaths(paths)
{
}

TDocMimeData::TDocMimeData(const TDocMimeData& other)
    : TMimeData(other)
    , guardedObject(other.guardedObject)
    , m_documentIds(other.m_documentIds)
    , m_filePaths(other.m_filePaths)
{
}

TDocMimeData::~TDocMimeData() = default;

TDocMimeData* TDocMimeData::clone() const
{
    return new TDocMimeData(*this);
}

TDocument* TDocMimeData::document() const
{
    const TDocManager* manager = GetDocManager();
    if (m_documentIds.isEmpty() || manager == nullptr)
        return nullptr;
    return manager->documentBySessionId(m_documentIds.first());
}

bool TDocMimeData::isOfType(const QByteArray& typeKey) const
{
    const TDocument* first = document();
    return first && first->type() && first->type()->key() == typeKey;
}

// --- TDocViewMimeData ---

TDocViewMimeData::TDocViewMimeData() = default;

TDocViewMimeData::TDocViewMimeData(IDocView* view, bool withUrls, const TDocViewPlacement& placement)
    : TDocMimeData(view ? view->viewDocument() : nullptr, withUrls)
    , m_viewId(view ? view->viewId() : 0)
    , m_placement(placement)
{
    setData(QString::fromLatin1(kDocViewMimeFormat), QByteArray());
    setFileGroupData(this, placement.fileGroupId);
}

TDocViewMimeData::TDocViewMimeData(const TDocViewMimeData& other)
    : TDocMimeData(other)
    , m_viewId(other.m_viewId)
    , m_placement(other.m_placement)
{
}

TDocViewMimeData::~TDocViewMimeData() = default;

TDocViewMimeData* TDocViewMimeData::clone() const
{
    return new TDocViewMimeData(*this);
}

IDocView* TDocViewMimeData::view() const
{
    const TDocManager* manager = GetDocManager();
    return manager && m_viewId != 0 ? manager->viewById(m_viewId) : nullptr;
}

// --- helpers ---

void setFileGroupData(TMimeData* payload, TFileGroupId fileGroupId)
{
    if (payload == nullptr || !fileGroupId.isValid())
        return;
    payload->setData(QString::fromLatin1(kFileGroupMimeFormat),
                     QByteArray::number(quint64(fileGroupId.value())));
}

void RegisterDocMimeDataTypes()
{
    qRegisterMetaType<TDocMimeData>("TDocMimeData");
    qRegisterMetaType<TDocViewMimeData>("TDocViewMimeData");
}
