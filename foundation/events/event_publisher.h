#pragma once

// Publish/subscribe of numbered events beside Qt's signals. A publisher
// keeps its subscriptions in a hash map keyed by event number and a list of
// observers that receive every event. Publishers and observers live on the
// main thread; a publisher takes no lock.

#include "foundation/containers/flex_hash_map.h"

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(LogCustomEvent)

class TEventPublisher;

class TEventObserver
{
public:
    explicit TEventObserver(const QByteArray& name);
    virtual ~TEventObserver();

    // Receives every event subscribed to. Base: warns once, does nothing.
    virtual void onObservedEvent(int32_t eventNumber, int64_t value, double number, int64_t value2,
                                 const QVariant& variant, TEventPublisher* publisher, int32_t extra);

    QByteArray name; // names the observer in logs
};

// The arguments of one event as they travel to the subscriptions.
struct TEventArguments
{
    int64_t value = 0;
    double number = 0.0;
    int64_t value2 = 0;
    QVariant variant;
    // The one observer that is not told, as a rule the one that caused the event.
    const TEventObserver* excluded = nullptr;
    TEventPublisher* publisher = nullptr;
    int32_t extra = 0;
};

class TEventSubscription : public THashableElement
{
public:
    static constexpr int32_t kPlainKind = 0;
    static constexpr int32_t kVirtualNotificationKind = 2;
    // Under this comparison argument every subscription of an event number
    // matches, whatever its kind and target.
    static constexpr int64_t kMatchNumberOnly = 1;

    explicit TEventSubscription(int32_t eventNumber, int32_t kind = kPlainKind, bool autoRemove = false);

    // 0 (equal) or 1 (different): different event numbers, or, unless the
    // argument is kMatchNumberOnly, different kinds.
    int32_t obj_compare(const TObject& other, int64_t context) const override;
    uint64_t obj_getHashedValue() const override;

    // Base: warns once.
    virtual void notify(const TEventArguments& arguments);

    int32_t eventNumber;
    int32_t subscriptionKind;
    TEventSubscription* chainNext = nullptr; // next in the subscriber's chain
    bool active = true; // only active subscriptions are notified
    bool autoRemove = false; // removed silently when the publisher dies
};

class TVirtualNotificationSubscription : public TEventSubscription
{
public:
    TVirtualNotificationSubscription(int32_t eventNumber, TEventObserver* target, bool autoRemove = false);

    // Adds the targets to the comparison unless the argument is kMatchNumberOnly.
    int32_t obj_compare(const TObject& other, int64_t context) const override;
    // Calls the target unless it is the excluded observer.
    void notify(const TEventArguments& arguments) override;

    TEventObserver* target;
};

// Kept by a subscriber that may outlive the publisher: its subscriptions of
// one publisher, linked through chainNext, and a weak reference that tells
// whether the publisher still exists.
struct TSubscriptionChain
{
    // Removes the chain's subscriptions from a living publisher; a chain
    // whose publisher is gone only forgets them.
    void clear();

    TEventSubscription* first = nullptr;
    std::weak_ptr<TEventPublisher*> publisher;
};

class TEventPublisher
{
public:
    // The bucket count is raised to the next size of the map's prime table.
    TEventPublisher(const QByteArray& name, int32_t bucketCount);
    virtual ~TEventPublisher();
    TEventPublisher(const TEventPublisher&) = delete;
    TEventPublisher& operator=(const TEventPublisher&) = delete;

    // Tells the subscribers of the number, in bucket order, then every
    // all-events observer, in list order. An exception thrown by an
    // observer ends the publication and is swallowed.
    virtual void publishEvent(int32_t eventNumber, int64_t value = 0, double number = 0.0, int64_t value2 = 0,
                              const QVariant& variant = QVariant(), const TEventObserver* excluded = nullptr,
                              int32_t extra = 0);
    // Text for logs; the base gives the number in decimal.
    virtual QByteArray eventName(int32_t eventNumber) const;
    // Warns about subscriptions still registered without autoRemove.
    virtual void dumpSubscriptions() const;

    // A new active subscription; with a chain it becomes the chain's first.
    TVirtualNotificationSubscription* subscribe(TSubscriptionChain* chain, int32_t eventNumber,
                                                TEventObserver* target, bool autoRemove = false);
    // Removes every subscription of that number and target.
    void unsubscribe(int32_t eventNumber, TEventObserver* target);
    TVirtualNotificationSubscription* findSubscription(int32_t eventNumber, TEventObserver* target);
    TVirtualNotificationSubscription* observeAll(TEventObserver* observer);
    // Both removals accept subscriptions that are no longer registered and
    // then do nothing.
    void removeAllEventsSubscription(TEventSubscription* subscription);
    void removeSubscription(TEventSubscription* subscription);
    // Removes every subscription of the observer; returns how many went.
    int32_t unsubscribeTarget(TEventObserver* observer);

    const QByteArray& name() const { return publisherName; }
    const TFlexHashMap<TEventSubscription>& subscriptions() const { return subscriptionMap; }

private:
    friend struct TSubscriptionChain;

    bool isRegistered(const TEventSubscription* subscription) const;

    QByteArray publisherName;
    // Held strongly by the publisher alone; chains hold weak references.
    std::shared_ptr<TEventPublisher*> liveness;
    TFlexHashMap<TEventSubscription> subscriptionMap;
    TFlexList<TVirtualNotificationSubscription> allEventsObservers;
};
