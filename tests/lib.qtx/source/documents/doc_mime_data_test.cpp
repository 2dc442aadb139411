// The drag payloads of documents and of document views: what each carries,
// how a receiver gets the document back, and what a clone keeps.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "lib.qtx/source/documents/doc_mime_data.h"

#include <QtCore/QUrl>

#include <memory>

namespace {

class DocMimeDataTest : public DocumentsTest
{
protected:
    TRetainPtr<TDocument> document(const QString& name)
    {
        return TRetainPtr<TDocument>(new TTestDocument(type.get(), name.isEmpty() ? QString() : makeFile(name)));
    }
};

TEST_F(DocMimeDataTest, WhatAPayloadOfADocumentCarries)
{
    const TRetainPtr<TDocument> saved = document(QStringLiteral("take.tst"));
    const TRetainPtr<TDocument> untitled = document(QString());
    struct TCase
    {
        const char* name;
        TDocument* document;
        bool withUrls;
        bool expectUrls;
    } cases[] = {
        {"saved, with URLs", saved.get(), true, true},
        {"saved, without URLs", saved.get(), false, false},
        {"untitled, with URLs", untitled.get(), true, false},
    };
    for (const TCase& c : cases) {
        const TDocMimeData payload(c.document, c.withUrls);
        EXPECT_EQ(payload.data(QString::fromLatin1(kDocumentMimeFormat)), QByteArray("TestDoc")) << c.name;
        EXPECT_EQ(payload.hasUrls(), c.expectUrls) << c.name;
        if (c.expectUrls) {
            ASSERT_EQ(payload.urls().size(), 1) << c.name;
            EXPECT_EQ(TPath::fromUrl(payload.urls().first()).text(), c.document->filePath(0)) << c.name;
        }
        EXPECT_EQ(payload.documentIds(), QList<TDocSessionId>{c.document->sessionId()}) << c.name;
        EXPECT_EQ(payload.document(), c.document) << c.name;
        EXPECT_TRUE(payload.isOfType("TestDoc")) << c.name;
        EXPECT_FALSE(payload.isOfType("TestDo")) << c.name;
        EXPECT_FALSE(payload.hasFormat(QString::fromLatin1(kFileGroupMimeFormat))) << c.name;
    }
}

TEST_F(DocMimeDataTest, PayloadOfPathsNamesNoDocument)
{
    const QString path = makeFile(QStringLiteral("open.tst"));
    const TRetainPtr<TDocument> open = TRetainPtr<TDocument>(new TTestDocument(type.get(), path));
    for (const TDocMimeData& payload : {TDocMimeData(path), TDocMimeData(QStringList{path, path})}) {
        EXPECT_EQ(payload.document(), nullptr); // even though a document shows the file
        EXPECT_FALSE(payload.isOfType("TestDoc"));
        EXPECT_TRUE(payload.formats().isEmpty());
        EXPECT_EQ(payload.filePaths().first(), path);
    }
}

TEST_F(DocMimeDataTest, ClosedDocumentIsNoLongerFound)
{
    auto payload = std::make_unique<TDocMimeData>();
    {
        const TRetainPtr<TDocument> doc = document(QStringLiteral("gone.tst"));
        payload = std::make_unique<TDocMimeData>(doc.get(), true);
        ASSERT_EQ(payload->document(), doc.get());
    }
    EXPECT_EQ(payload->document(), nullptr);
    EXPECT_FALSE(payload->isOfType("TestDoc"));
}

TEST_F(DocMimeDataTest, FileGroupFormatIsTheIdInUnsignedDigits)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("view.tst"));
    TFakeView view(doc.get());
    struct TCase
    {
        int64_t id;
        const char* expected; // null: no format
    } cases[] = {
        {0, nullptr},
        {18, "18"},
        {-1, "18446744073709551615"},
    };
    for (const TCase& c : cases) {
        TDocViewPlacement placement = TDocViewPlacement::makeDefault();
        placement.fileGroupId = TFileGroupId(c.id);
        const TDocViewMimeData payload(&view, false, placement);
        EXPECT_TRUE(payload.hasFormat(QString::fromLatin1(kDocViewMimeFormat)));
        EXPECT_EQ(payload.hasFormat(QString::fromLatin1(kFileGroupMimeFormat)), c.expected != nullptr) << c.id;
        if (c.expected) {
            EXPECT_EQ(payload.data(QString::fromLatin1(kFileGroupMimeFormat)), QByteArray(c.expected));
        }
    }
}

TEST_F(DocMimeDataTest, CloneOfAViewPayloadKeepsEverything)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("clone.tst"));
    TFakeView view(doc.get());
    TDocViewPlacement placement = TDocViewPlacement::makeDefault();
    placement.fileGroupId = TFileGroupId(77);
    placement.place.code = 3;
    const TDocViewMimeData original(&view, true, placement);
    const std::unique_ptr<TMimeData> copy(static_cast<const TMimeData&>(original).clone());
    const auto* clone = dynamic_cast<const TDocViewMimeData*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->view(), &view);
    EXPECT_EQ(clone->sourcePlacement().fileGroupId, placement.fileGroupId);
    EXPECT_EQ(clone->sourcePlacement().place.code, 3);
    EXPECT_EQ(clone->documentIds(), original.documentIds());
    EXPECT_EQ(clone->filePaths(), original.filePaths());
    EXPECT_EQ(clone->formats(), original.formats());
    EXPECT_EQ(clone->urls(), original.urls());
    EXPECT_EQ(clone->document(), doc.get());
}

TEST_F(DocMimeDataTest, ViewOfAPayloadGoesWithTheView)
{
    const TRetainPtr<TDocument> doc = document(QStringLiteral("moved.tst"));
    auto view = std::make_unique<TFakeView>(doc.get());
    const TDocViewMimeData payload(view.get(), false, TDocViewPlacement::makeDefault());
    EXPECT_EQ(payload.view(), view.get());
    view.reset();
    EXPECT_EQ(payload.view(), nullptr);
}

TEST(MimeDataTest, ExtraFormatIsAnsweredWithoutData)
{
    TMimeData payload;
    payload.setData(QStringLiteral("application/x-one"), "1");
    payload.setText(QStringLiteral("text"));
    payload.setExtraFormat(QStringLiteral("application/x-extra"));
    EXPECT_TRUE(payload.hasFormat(QStringLiteral("application/x-extra")));
    EXPECT_FALSE(payload.formats().contains(QStringLiteral("application/x-extra")));
    const std::unique_ptr<TMimeData> copy(payload.clone());
    EXPECT_TRUE(copy->hasFormat(QStringLiteral("application/x-extra")));
    EXPECT_EQ(copy->data(QStringLiteral("application/x-one")), QByteArray("1"));
    EXPECT_EQ(copy->text(), QStringLiteral("text"));
    EXPECT_FALSE(copy->hasFormat(QStringLiteral("application/x-none")));
}

} // namespace
