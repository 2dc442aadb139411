#include "lib.qtx/source/application/value_types.h"

#include "foundation/containers/object_id.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QAssociativeIterable>
#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QVariant>

namespace {

struct TSampleReport
{
    int calls = 0;
    friend bool operator==(const TSampleReport& a, const TSampleReport& b) { return a.calls == b.calls; }
};

class TDocumentSignals : public QObject
{
    Q_OBJECT

public:
    QList<TDocSessionId> received;

signals:
    void signalDocumentUpdatedChangeStatus(TDocSessionId id);

public slots:
    void _EnableSaveAllAction(TDocSessionId id) { received.append(id); }
};

} // namespace

Q_DECLARE_METATYPE(TSampleReport)

TEST(ValueTypes, DefaultIdsAreZeroAndBeforeEveryHandedOutId)
{
    const TDocSessionId none;
    EXPECT_EQ(none.value(), 0);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none < TDocSessionId(NewUniqueId()));
}

TEST(ValueTypes, EffectIdsRoundTripThroughADataStreamInEightBytes)
{
    const TFxSessionId written(NewUniqueId());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;
    }
    EXPECT_EQ(bytes.size(), 8);
    QDataStream in(bytes);
    TFxSessionId read;
    in >> read;
    EXPECT_EQ(read, written);

    // A stream cut short reads nothing sensible but does not crash.
    QDataStream shortStream(bytes.left(3));
    TFxSessionId damaged;
    shortStream >> damaged;
    EXPECT_NE(shortStream.status(), QDataStream::Ok);
}

TEST(ValueTypes, RegisteredNamesAreTheSignatureNames)
{
    RegisterDocSessionIdType();
    RegisterFrameType();
    EXPECT_EQ(QMetaType::fromName("TDocSessionId"), QMetaType::fromType<TDocSessionId>());
    EXPECT_EQ(QMetaType::fromName("TFxSessionId").id(), qMetaTypeId<TFxSessionId>());
    EXPECT_EQ(QMetaType::fromName("frame_t"), QMetaType::fromType<qlonglong>());
}

TEST(ValueTypes, AQueuedConnectionDeliversADocumentId)
{
    RegisterDocSessionIdType();
    TDocumentSignals object;
    ASSERT_TRUE(QObject::connect(&object, SIGNAL(signalDocumentUpdatedChangeStatus(TDocSessionId)), &object,
                                 SLOT(_EnableSaveAllAction(TDocSessionId)), Qt::QueuedConnection));
    const TDocSessionId id(NewUniqueId());
    emit object.signalDocumentUpdatedChangeStatus(id);
    ASSERT_TRUE(PumpUntil([&] { return !object.received.isEmpty(); }));
    EXPECT_EQ(object.received.first(), id);
}

TEST(ValueTypes, TheReportMapIsRegisteredOnceWithItsAssociativeView)
{
    const int first = RegisterPluginReportMapType<TSampleReport>();
    const int second = RegisterPluginReportMapType<TSampleReport>();
    EXPECT_EQ(first, second);
    EXPECT_EQ(QMetaType::fromName("TPluginReportMap").id(), first);
    EXPECT_TRUE((QMetaType::hasRegisteredConverterFunction<TPluginReportMapOf<TSampleReport>,
                                                           QIterable<QMetaAssociation>>()));

    TPluginReportMapOf<TSampleReport> reports;
    reports.insert(TFxSessionId(NewUniqueId()), TSampleReport{3});
    const QVariant value = QVariant::fromValue(reports);
    const QAssociativeIterable iterable = value.value<QAssociativeIterable>();
    EXPECT_EQ(iterable.size(), 1);
}

TEST(ValueTypes, RegistrationsOfHigherLayersRunInOrder)
{
    QStringList order;
    const qsizetype before = ValueTypeRegistrations().size();
    AddValueTypeRegistration([&] { order.append(QStringLiteral("a")); });
    AddValueTypeRegistration([&] { order.append(QStringLiteral("b")); });
    RunValueTypeRegistrations();
    EXPECT_EQ(order, (QStringList{"a", "b"}));
    ValueTypeRegistrations().resize(before);
}

#include "value_types_test.moc"
