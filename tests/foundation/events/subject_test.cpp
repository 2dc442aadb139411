#include "foundation/events/subject.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

std::string Tag(const std::string& name, int value)
{
    std::string tag = name;
    tag += std::to_string(value);
    return tag;
}

// A callable too large for the entry's word, so it lives on the heap.
struct TLargeObserver
{
    TCalls* calls;
    std::string name;
    std::array<char, 64> padding{};
    void operator()(int value) const { calls->push_back(Tag(name, value)); }
};

TEST(Subject, NotifiesObserversInOrderWithTheArguments)
{
    TSubject<void(int)> subject;
    TCalls calls;
    auto small = subject.observeWith([&calls](int value) { calls.push_back(Tag("a", value)); });
    auto large = subject.observeWith(TLargeObserver{&calls, "b"});
    subject.notify(7);
    subject.notify(8);
    EXPECT_EQ(calls, (TCalls{"a7", "b7", "a8", "b8"}));
}

TEST(Subject, DroppingTheLatentHandleKeepsTheObserver)
{
    TSubject<void()> subject;
    int count = 0;
    subject.observeWith([&count] { ++count; });
    subject.notify();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(subject.observerCount(), 1);
}

// Disconnecting each of three observers outside a notification, through the
// handle or a copy of it: the entry stays empty until the next notification
// compacts, and the moved connections get their new indices.
TEST(Subject, DisconnectOutsideANotificationCompactsAtTheNextOne)
{
    struct TCase
    {
        int disconnected;
        bool throughCopy;
        TCalls expected;
    };
    const TCase cases[] = {
        {0, false, {"b", "c"}},
        {1, false, {"a", "c"}},
        {2, true, {"a", "b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.disconnected);
        TSubject<void()> subject;
        TCalls calls;
        std::vector<TLatentSubjectConnection> handles;
        for (const char* name : {"a", "b", "c"})
            handles.push_back(subject.observeWith([&calls, name] { calls.push_back(name); }));

        if (c.throughCopy) {
            TLatentSubjectConnection copy = handles[c.disconnected];
            copy.disconnect();
        } else {
            handles[c.disconnected].disconnect();
        }
        EXPECT_FALSE(handles[c.disconnected].isConnected());
        EXPECT_EQ(subject.entryCount(), 3);
        EXPECT_EQ(subject.observerCount(), 2);
        EXPECT_EQ(subject.entryAt(c.disconnected).invoker, nullptr);

        subject.notify();
        EXPECT_EQ(calls, c.expected);
        ASSERT_EQ(subject.entryCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(subject.entryAt(i).connection.connection()->index, i);

        // A second disconnect through the same handle does nothing.
        handles[c.disconnected].disconnect();
        EXPECT_EQ(subject.observerCount(), 2);
    }
}

TEST(Subject, AnObserverMayDisconnectItselfDuringTheNotification)
{
    TSubject<void(int)> subject;
    TCalls calls;
    TLatentSubjectConnection self;
    subject.observeWith([&calls](int) { calls.push_back("a"); });
    // Large, so the connection's cleaner deletes the heap copy: the copy must
    // outlive the call that ends its own connection.
    struct TSelfDisconnecting
    {
        TLatentSubjectConnection* self;
        TCalls* calls;
        std::string name;
        std::array<char, 64> padding{};
        void operator()(int) const
        {
            self->disconnect();
            calls->push_back(name); // reads the copy after its connection ended
        }
    };
    self = subject.observeWith(TSelfDisconnecting{&self, &calls, "b"});
    subject.observeWith([&calls](int) { calls.push_back("c"); });

    subject.notify(1);
    EXPECT_EQ(calls, (TCalls{"a", "b", "c"}));
    EXPECT_EQ(subject.entryCount(), 2); // removed when the notification ended
    EXPECT_FALSE(subject.needsCompaction());

    calls.clear();
    subject.notify(2);
    EXPECT_EQ(calls, (TCalls{"a", "c"}));
}

TEST(Subject, ANestedNotificationNeitherEndsTheMarkNorCompacts)
{
    TSubject<void(int)> subject;
    TCalls calls;
    TLatentSubjectConnection second;
    subject.observeWith([&](int depth) {
        calls.push_back(Tag("a", depth));
        if (depth == 0) {
            second.disconnect();
            subject.notify(1);
            EXPECT_TRUE(subject.isNotifying());
            EXPECT_EQ(subject.entryCount(), 3); // nothing moved under the outer visit
        }
    });
    second = subject.observeWith([&](int depth) { calls.push_back(Tag("b", depth)); });
    subject.observeWith([&](int depth) { calls.push_back(Tag("c", depth)); });

    subject.notify(0);
    EXPECT_EQ(calls, (TCalls{"a0", "a1", "c1", "c0"}));
    EXPECT_FALSE(subject.isNotifying());
    EXPECT_EQ(subject.entryCount(), 2);
}

TEST(Subject, ObserversAddedDuringANotificationWaitForTheNextOne)
{
    TSubject<void()> subject;
    TCalls calls;
    std::vector<TLatentSubjectConnection> added;
    subject.observeWith([&] {
        calls.push_back("a");
        // Enough additions to make the entry array move.
        for (int i = 0; i < 20; ++i)
            added.push_back(subject.observeWith([&calls] { calls.push_back("new"); }));
    });
    subject.notify();
    EXPECT_EQ(calls, (TCalls{"a"}));
    EXPECT_EQ(subject.entryCount(), 21);
}

TEST(Subject, AThrowingObserverEndsTheVisitAndIsLogged)
{
    TSubject<void()> subject;
    TCalls calls;
    subject.observeWith([&] { calls.push_back("a"); });
    subject.observeWith([] { throw std::runtime_error("observer failed"); });
    subject.observeWith([&] { calls.push_back("c"); });

    TLogCapture capture;
    subject.notify();
    EXPECT_EQ(calls, (TCalls{"a"}));
    EXPECT_FALSE(subject.isNotifying());
    const std::vector<QString> texts = capture.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("observer failed"))) << texts[0].toStdString();
}

TEST(Subject, HandlesOutliveTheSubject)
{
    TLatentSubjectConnection small;
    TLatentSubjectConnection large;
    TCalls calls;
    {
        TSubject<void(int)> subject;
        small = subject.observeWith([](int) {});
        large = subject.observeWith(TLargeObserver{&calls, "x"});
        EXPECT_TRUE(small.isConnected());
    }
    EXPECT_FALSE(small.isConnected());
    EXPECT_FALSE(large.isConnected());
    small.disconnect();
    large.disconnect();
    TLatentSubjectConnection copy = large;
    EXPECT_FALSE(copy.isConnected());
}

TEST(Subject, ClearEndsEveryConnection)
{
    TSubject<void()> subject;
    int count = 0;
    auto a = subject.observeWith([&count] { ++count; });
    auto b = subject.observeWith([&count] { ++count; });
    subject.clear();
    EXPECT_FALSE(a.isConnected());
    EXPECT_FALSE(b.isConnected());
    EXPECT_EQ(subject.entryCount(), 0);
    subject.notify();
    EXPECT_EQ(count, 0);
}

} // namespace

namespace {

// The self-ending connection: going out of scope or being assigned over
// disconnects what it held; assigning it to itself keeps the connection.
TEST(SubjectConnection, EndsItsConnectionWhenReplacedOrDestroyed)
{
    TSubject<void()> subject;
    int count = 0;
    {
        TSubjectConnection scoped = subject.observeWith([&count] { ++count; });
        subject.notify();
    }
    subject.notify();
    EXPECT_EQ(count, 1);

    TSubjectConnection held = subject.observeWith([&count] { ++count; });
    TSubjectConnection& alias = held;
    held = std::move(alias);
    EXPECT_TRUE(held.isConnected());
    subject.notify();
    EXPECT_EQ(count, 2);

    held = TSubjectConnection();
    EXPECT_FALSE(held.isConnected());
    subject.notify();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(subject.observerCount(), 0);
}

TEST(SubjectConnection, OutlivingItsSubjectIsHarmless)
{
    TSubjectConnection held;
    {
        TSubject<void()> subject;
        held = subject.observeWith([] {});
    }
    EXPECT_FALSE(held.isConnected());
    held.disconnect();
}

} // namespace
