#pragma once

// The drag payloads of documents. TDocMimeData names open documents by
// their session ids, or files by their paths when no document is open;
// a receiver gets the live document back from the manager, so a payload
// never keeps a document alive. TDocViewMimeData is dragged with a
// document's view itself (a file tab, the window of an editor) and also
// carries the view and the placement it came from, so that a workspace can
// move the view instead of opening the file again.
//
// Formats: "application/doc" holds the type key of a payload made from a
// document, "QtxApp/TDocView" marks a view payload, "application/filegroup"
// holds the file group id in unsigned decimal. Main thread only.

#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class IDocView;
class TDocument;

inline constexpr char kDocumentMimeFormat[] = "application/doc";
inline constexpr char kDocViewMimeFormat[] = "QtxApp/TDocView";
inline constexpr char kFileGroupMimeFormat[] = "application/filegroup";

class TDocMimeData : public TMimeData
{
    Q_OBJECT

public:
    TDocMimeData();
    // The document's session id and paths, its type key under
    // "application/doc" and, with withUrls, its paths as URLs.
    TDocMimeData(TDocument* document, bool withUrls);
    // Paths only: no id and no format.
    explicit TDocMimeData(const QString& path);
    explicit TDocMimeData(const QStringList& paths);
    TDocMimeData(const TDocMimeData& other);
    ~TDocMimeData() override;

    TDocMimeData* clone() const override;

    // The live document of the first id; null for a payload of paths and
    // once the document is gone.
    TDocument* document() const;
    // The first document exists and its type key is the key, byte for byte.
    bool isOfType(const QByteArray& typeKey) const;

    const QList<TDocSessionId>& documentIds() const { return m_documentIds; }
    const QStringList& filePaths() const { return m_filePaths; }

    // Empty after every construction; a receiver may keep an object here.
    QPointer<QObject> guardedObject;

private:
    QList<TDocSessionId> m_documentIds;
    QStringList m_filePaths;
};

class TDocViewMimeData : public TDocMimeData
{
    Q_OBJECT

public:
    TDocViewMimeData();
    TDocViewMimeData(IDocView* view, bool withUrls, const TDocViewPlacement& placement);
    TDocViewMimeData(const TDocViewMimeData& other);
    ~TDocViewMimeData() override;

    TDocViewMimeData* clone() const override;

    // The dragged view while it exists (looked up in the manager's views).
    IDocView* view() const;
    const TDocViewPlacement& sourcePlacement() const { return m_placement; }

private:
    int64_t m_viewId = 0;
    TDocViewPlacement m_placement;
};

// "application/filegroup" = the id in unsigned decimal; nothing for id 0.
void setFileGroupData(TMimeData* payload, TFileGroupId fileGroupId);

// "TDocMimeData" and "TDocViewMimeData"; once per process.
void RegisterDocMimeDataTypes();

Q_DECLARE_METATYPE(TDocMimeData)
Q_DECLARE_METATYPE(TDocViewMimeData)
