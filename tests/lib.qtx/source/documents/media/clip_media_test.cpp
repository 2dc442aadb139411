// The clip media base: the answers of a medium without document and of
// the silent medium, the key text of a medium's paths, and the factory.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "lib.qtx/source/documents/media/clip_media.h"
#include "source/markers/marker_sequence.h"
#include "tests/support/allocation_counter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <vector>

namespace {

// A medium of the base answers only.
class TBareMedia final : public AMedia
{
public:
    using AMedia::AMedia;
    int64_t lengthInFrames(int) const override { return 0; }
    int mediaKind() const override { return 0; }
};

TEST(ClipMediaTest, AMediumWithoutDocumentAnswersNeutrally)
{
    const TRetainPtr<AMedia> bare(new TBareMedia());
    const TRetainPtr<AMedia> silent(new TVoidMedia());
    for (const AMedia* media : {bare.get(), silent.get()}) {
        QStringList paths{QStringLiteral("old")};
        QString key = QStringLiteral("old");
        media->filePaths(paths, nullptr, &key);
        EXPECT_TRUE(paths.isEmpty());
        EXPECT_TRUE(key.isEmpty());
        EXPECT_FALSE(media->isUntitled());
        EXPECT_FALSE(media->isModified());
        EXPECT_EQ(media->fileSize(), 0);
        EXPECT_FALSE(media->lastModified().isValid());
        EXPECT_EQ(media->documentId(), 0u);
        EXPECT_FALSE(media->markers());
        TSamplePattern pattern(0, 2, 44100);
        EXPECT_FALSE(media->getSamplePattern(pattern));
        EXPECT_EQ(media->timeReference(), -1);
    }
    EXPECT_TRUE(bare->displayName(0, 0).isEmpty());
    EXPECT_EQ(silent->displayName(0, 0), QStringLiteral("Empty"));
    EXPECT_EQ(silent->mediaKind(), 0);
}

TEST(ClipMediaTest, TheSilentMediumIsADayOfZeros)
{
    TVoidMedia silent;
    EXPECT_EQ(silent.lengthInFrames(44100), int64_t(3810240000));
    std::vector<float> left(512, 1.0f), right(512, 1.0f), third(512, 1.0f);
    float* channels[] = {left.data(), right.data(), third.data()};
    {
        const TAllocationCounter counter;
        EXPECT_EQ(silent.readFloat(channels, 1000, 512, 0b11, nullptr, 0), 512);
        if (TAllocationCounter::available()) {
            EXPECT_EQ(counter.count(), 0);
        }
    }
    for (float sample : left)
        EXPECT_EQ(sample, 0.0f);
    for (float sample : right)
        EXPECT_EQ(sample, 0.0f);
    EXPECT_EQ(third[0], 1.0f); // not in the mask

    std::vector<double> buffer(600, 1.0);
    double* doubles[] = {buffer.data()};
    EXPECT_EQ(silent.readDoubleForReader(nullptr, 1, 0, 500, 0b1, doubles, 100, nullptr), 500);
    EXPECT_EQ(buffer[99], 1.0);
    EXPECT_EQ(buffer[100], 0.0);
    EXPECT_EQ(buffer[599], 0.0);
    EXPECT_EQ(silent.readDouble(doubles, 0, 0, 0b1, nullptr, 0), 0);
}

TEST(ClipMediaTest, KeyTextsOfPaths)
{
    const QString base = QStringLiteral("\\music");
    const struct
    {
        const char* name;
        QStringList paths;
        bool withBase;
        QString key;
    } cases[] = {
        {"one path", {QStringLiteral("\\music\\a.wav")}, false, QStringLiteral("\\music\\a.wav")},
        {"one path, base", {QStringLiteral("\\music\\a.wav")}, true, QStringLiteral("\\music\\a.wav|a.wav")},
        {"pair, base",
         {QStringLiteral("\\music\\L.wav"), QStringLiteral("\\music\\R.wav")},
         true,
         QStringLiteral("\\music\\L.wav|\\music\\R.wav|L.wav|R.wav")},
        {"three paths", {QStringLiteral("\\a"), QStringLiteral("\\b"), QStringLiteral("\\c")}, true, QString()},
        {"none", {}, true, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaKeyText(c.paths, c.withBase ? &base : nullptr), c.key) << c.name;
}

TEST(ClipMediaTest, KindNames)
{
    const QStringList names{QStringLiteral("Audio"), QStringLiteral("Picture"), QStringLiteral("Video"),
                            QStringLiteral("Text"), QString(), QString()};
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(MediaKindName(kind), names[kind]) << kind;
    EXPECT_TRUE(MediaKindName(-1).isEmpty());
}

class ClipMediaDocumentTest : public DocumentsTest
{
};

TEST_F(ClipMediaDocumentTest, AMediumKeepsItsDocumentAndReadsItsFile)
{
    const QString path = makeFile(QStringLiteral("take.tst"));
    ASSERT_TRUE(PutFile(path, "12345"));
    QPointer<TDocument> watched;
    {
        TRetainPtr<AMedia> media;
        {
            auto* document = new TTestDocument(type.get(), path);
            watched = document;
            media = TRetainPtr<AMedia>(new TBareMedia(document));
        }
        ASSERT_TRUE(watched);
        QStringList paths;
        QString key;
        media->filePaths(paths, nullptr, &key);
        EXPECT_EQ(paths, QStringList{path});
        EXPECT_EQ(key, path);
        EXPECT_EQ(media->fileSize(), 5);
        EXPECT_TRUE(media->lastModified().isValid());
        EXPECT_NE(media->documentId(), 0u);
        EXPECT_FALSE(media->isUntitled());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(watched); // the last holder took the document with it

    // Nothing makes a medium for a document no maker takes.
    TTestDocument* other = new TTestDocument(type.get(), QString());
    const TRetainPtr<TDocument> hold(other);
    EXPECT_FALSE(CreateMediaForDocument(other));
    EXPECT_FALSE(CreateMediaForDocument(nullptr));
    RegisterMediaMaker(EMediaKind::Audio, [](QObject* document) -> TRetainPtr<AMedia> {
        auto* typed = qobject_cast<TTestDocument*>(document);
        return typed ? TRetainPtr<AMedia>(new TBareMedia(typed)) : TRetainPtr<AMedia>();
    });
    EXPECT_TRUE(CreateMediaForDocument(other));
    EXPECT_FALSE(CreateMediaForDocument(&*manager));
    RegisterMediaMaker(EMediaKind::Audio, nullptr);
    EXPECT_FALSE(CreateMediaForDocument(other));
}

// A medium that only tells which maker made it.
class TKindMedia : public AMedia
{
public:
    explicit TKindMedia(EMediaKind kind)
        : m_kind(kind)
    {
    }
    int64_t lengthInFrames(int) const override { return 0; }
    int mediaKind() const override { return int(m_kind); }

private:
    EMediaKind m_kind;
};

TEST(ClipMediaMakersTest, TheAudioMakerIsAskedFirstWhateverTheRegistrationOrder)
{
    QObject document;
    // Registered video first: the audio maker still answers first.
    RegisterMediaMaker(EMediaKind::Video,
                       [](QObject*) { return TRetainPtr<AMedia>(new TKindMedia(EMediaKind::Video)); });
    RegisterMediaMaker(EMediaKind::Picture, [](QObject*) { return TRetainPtr<AMedia>(); });
    RegisterMediaMaker(EMediaKind::Audio,
                       [](QObject*) { return TRetainPtr<AMedia>(new TKindMedia(EMediaKind::Audio)); });
    TRetainPtr<AMedia> media = CreateMediaForDocument(&document);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->mediaKind(), int(EMediaKind::Audio));
    // Without the audio maker the picture maker declines and the video one takes it.
    RegisterMediaMaker(EMediaKind::Audio, nullptr);
    media = CreateMediaForDocument(&document);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->mediaKind(), int(EMediaKind::Video));
    // A kind outside the table registers nothing.
    RegisterMediaMaker(EMediaKind(9), [](QObject*) { return TRetainPtr<AMedia>(new TKindMedia(EMediaKind::Text)); });
    RegisterMediaMaker(EMediaKind::Video, nullptr);
    RegisterMediaMaker(EMediaKind::Picture, nullptr);
    EXPECT_FALSE(CreateMediaForDocument(&document));
}

} // namespace
