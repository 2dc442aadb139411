// The drag payload base: the format it stands for, what a copy carries and
// the deferred copy that keeps its drop event.

#include "lib.qtx/source/documents/mime_data.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

#include <memory>

namespace {

// Announces a format whose data it makes only when asked.
class TOnDemandMimeData : public QMimeData
{
public:
    QStringList formats() const override { return QMimeData::formats() << QStringLiteral("application/x-made"); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        if (format == QLatin1String("application/x-made"))
            return QByteArray("made on demand");
        return QMimeData::retrieveData(format, type);
    }
};

TEST(MimeDataTest, OwnFormatIsAnsweredButNotListed)
{
    TMimeData payload;
    payload.setExtraFormat(QStringLiteral("application/x-own"));
    EXPECT_TRUE(payload.hasFormat(QStringLiteral("application/x-own")));
    EXPECT_FALSE(payload.formats().contains(QStringLiteral("application/x-own")));
    EXPECT_FALSE(payload.hasFormat(QStringLiteral("application/x-other")));

    TMimeData empty;
    EXPECT_FALSE(empty.hasFormat(QString()));
}

TEST(MimeDataTest, CopiesCarryUrlsTextAndEveryFormat)
{
    TMimeData original;
    original.setExtraFormat(QStringLiteral("application/x-own"));
    original.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/b.wav")), QUrl::fromLocalFile(QStringLiteral("/c.wav"))});
    original.setText(QStringLiteral("two files"));
    original.setData(QStringLiteral("application/x-slot"), QByteArray("\x00\x00\x00\x05", 4));

    const std::unique_ptr<TMimeData> copy(original.clone());
    EXPECT_TRUE(copy->isLive());
    EXPECT_EQ(copy->extraFormat(), original.extraFormat());
    EXPECT_EQ(copy->urls(), original.urls());
    EXPECT_EQ(copy->text(), original.text());
    EXPECT_EQ(copy->formats(), original.formats());
    for (const QString& format : original.formats())
        EXPECT_EQ(copy->data(format), original.data(format)) << format.toStdString();
}

TEST(MimeDataTest, ForeignPayloadDataMadeOnDemandBecomesStored)
{
    TOnDemandMimeData foreign;
    foreign.setText(QStringLiteral("text"));
    const TMimeData copy(foreign);
    EXPECT_TRUE(copy.extraFormat().isEmpty());
    EXPECT_EQ(copy.text(), QStringLiteral("text"));
    EXPECT_EQ(copy.data(QStringLiteral("application/x-made")), QByteArray("made on demand"));
}

TEST(MimeDataTest, DeferredCopyKeepsTheDropEventAfterTheDragEnds)
{
    QDropEvent* seen = nullptr;
    std::unique_ptr<TMimeData> deferred;
    {
        TMimeData dragged;
        dragged.setText(QStringLiteral("payload"));
        auto event = std::make_shared<QDropEvent>(QPointF(3, 4), Qt::CopyAction, &dragged, Qt::LeftButton,
                                                  Qt::NoModifier);
        seen = event.get();
        deferred.reset(dragged.clone());
        TMimeData::attachDropEvent(deferred.get(), event);
    }
    EXPECT_FALSE(deferred->isLive());
    ASSERT_EQ(deferred->dropEvent(), seen);
    EXPECT_EQ(deferred->dropEvent()->position(), QPointF(3, 4));
    EXPECT_EQ(deferred->text(), QStringLiteral("payload"));

    // Copies of a deferred payload share its event but are live again.
    const std::unique_ptr<TMimeData> again(deferred->clone());
    EXPECT_TRUE(again->isLive());
    EXPECT_EQ(again->dropEvent(), seen);
}

} // namespace
