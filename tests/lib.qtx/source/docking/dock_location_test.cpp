#include "lib.qtx/source/docking/dock_location.h"

#include "lib.qtx/source/docking/dock_space.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace {

// Emits a location; a queued connection has to copy it through the
// meta-type system.
class TDockLocationSender : public QObject
{
    Q_OBJECT

signals:
    void signalLocation(TDockLocation location);
};

TEST(DockLocation, DefaultIsACancelledPlace)
{
    const TDockLocation location;
    EXPECT_EQ(location.target, nullptr);
    EXPECT_EQ(location.position, kDockPositionNone);
    EXPECT_EQ(location.index, -1);
    EXPECT_EQ(location.place.code, kPlaceUnset);
    EXPECT_TRUE(location.place.area.isEmpty());
    EXPECT_EQ(location.floatPosition, QPoint(0, 0));
    EXPECT_FALSE(location.slideOut);
    EXPECT_EQ(location.dockSpace(), nullptr);
}

TEST(DockLocation, ConstructorsFillTheirFields)
{
    TDockTestGroup group("{group}", QByteArray(), nullptr);

    const TDockLocation beside(&group, kDockRight, 2);
    EXPECT_EQ(beside.target, &group);
    EXPECT_EQ(beside.position, kDockRight);
    EXPECT_EQ(beside.index, 2);
    EXPECT_EQ(beside.place, TDockPlace(QByteArray("{group}"), kPlaceEnd));
    EXPECT_FALSE(beside.slideOut);

    const TDockLocation edge(&group, 3);
    EXPECT_EQ(edge.position, kDockBottom);
    EXPECT_EQ(edge.index, -1);
    EXPECT_EQ(edge.place, TDockPlace(QByteArray("{group}"), kPlaceEnd));
    EXPECT_EQ(edge.floatPosition, QPoint(0, 0));
    EXPECT_TRUE(edge.slideOut);

    const TDockPlace place(QByteArray("{group}"), kPlaceAfter, "Neighbour");
    const TDockLocation into(&group, place);
    EXPECT_EQ(into.position, kDockIntoGroup);
    EXPECT_EQ(into.index, -1);
    EXPECT_EQ(into.place, place);
    EXPECT_FALSE(into.slideOut);
}

TEST(DockLocation, EveryFieldTakesPartInEquality)
{
    TDockTestGroup group("{a}", QByteArray(), nullptr);
    TDockTestGroup other("{b}", QByteArray(), nullptr);
    const TDockLocation base(&group, kDockLeft, 1);

    const struct
    {
        const char* field;
        std::function<void(TDockLocation&)> change;
    } cases[] = {
        {"target", [&](TDockLocation& l) { l.target = &other; }},
        {"position", [](TDockLocation& l) { l.position = kDockTop; }},
        {"index", [](TDockLocation& l) { l.index = 0; }},
        {"place code", [](TDockLocation& l) { l.place.code = kPlaceStart; }},
        {"place key", [](TDockLocation& l) { l.place.area = "{b}"; }},
        {"neighbour key", [](TDockLocation& l) { l.place.neighbour = "Other"; }},
        {"float x", [](TDockLocation& l) { l.floatPosition.setX(1); }},
        {"float y", [](TDockLocation& l) { l.floatPosition.setY(1); }},
        {"slide-out", [](TDockLocation& l) { l.slideOut = true; }},
    };
    for (const auto& c : cases) {
        TDockLocation changed = base;
        EXPECT_EQ(changed, base) << c.field;
        c.change(changed);
        EXPECT_NE(changed, base) << c.field;
    }
    EXPECT_EQ(TDockLocation(), TDockLocation());
    TDockLocation floating;
    floating.floatPosition = QPoint(0, 1);
    EXPECT_NE(floating, TDockLocation());
}

TEST(DockLocation, TheDockSpaceIsTheTargetOrItsNearestAncestor)
{
    const TDockTestHooks hooks;
    auto window = std::make_unique<QWidget>();
    auto* space = new TDockSpace(window.get(), "Main");
    auto* group = new TDockTestGroup("{inside}", QByteArray(), space);
    TDockTestGroup outside("{outside}", QByteArray(), nullptr);

    EXPECT_EQ(TDockLocation(space, kDockIntoGroup, -1).dockSpace(), space);
    EXPECT_EQ(TDockLocation(group, kDockLeft, -1).dockSpace(), space);
    EXPECT_EQ(TDockLocation(&outside, kDockLeft, -1).dockSpace(), nullptr);
}

TEST(DockLocation, TravelsThroughAQueuedConnectionIntact)
{
    RegisterDockLocationMetaTypes();
    RegisterDockLocationMetaTypes();
    EXPECT_TRUE(QMetaType::fromName("TDockLocation").isValid());
    EXPECT_TRUE(QMetaType::fromName("EDockPosition").isValid());

    TDockTestGroup group("{group}", QByteArray(), nullptr);
    TDockLocation sent(&group, TDockPlace(QByteArray("{group}"), kPlaceBefore, "Next"));
    sent.index = 3;
    sent.floatPosition = QPoint(120, 45);
    sent.slideOut = true;

    TDockLocationSender sender;
    TDockLocation received;
    int arrivals = 0;
    QObject receiver;
    QObject::connect(
        &sender, &TDockLocationSender::signalLocation, &receiver,
        [&](TDockLocation location) {
            received = location;
            ++arrivals;
        },
        Qt::QueuedConnection);
    emit sender.signalLocation(sent);
    EXPECT_EQ(arrivals, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(arrivals, 1);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(received.place.neighbour, QByteArray("Next"));
}

} // namespace

#include "dock_location_test.moc"
