#include "foundation/events/event_publisher.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/warn_once.h"

#include <atomic>

Q_LOGGING_CATEGORY(LogCustomEvent, "Log.CustomEvent", QtWarningMsg)

namespace {

const bool customEventAnnounced = RegisterLogCategoryApi(LogCustomEvent, false);

std::atomic<bool> observedEventWarned{false};
std::atomic<bool> notifyWarned{false};

// Sets the map's comparison argument for one operation and restores the
// previous one on every way out, so that nested operations work.
class TCompareArgScope
{
public:
    TCompareArgScope(TDoubleList& list, int64_t arg)
        : list(list)
        , saved(list.compareArg)
    {
        list.compareArg = arg;
    }
    ~TCompareArgScope() { list.compareArg = saved; }
    TCompareArgScope(const TCompareArgScope&) = delete;
    TCompareArgScope& operator=(const TCompareArgScope&) = delete;

private:
    TDoubleList& list;
    int64_t saved;
};

} // namespace

// ------------------------------------------------------------ TEventObserver

TEventObserver::TEventObserver(const QByteArray& name)
    : name(name)
{
}

TEventObserver::~TEventObserver() = default;

void TEventObserver::onObservedEvent(int32_t, int64_t, double, int64_t, const QVariant&, TEventPublisher*, int32_t)
{
    WarnOnce(observedEventWarned, "onObservedEvent", 201);
}

// -------------------------------------------------------- TEventSubscription

TEventSubscription::TEventSubscription(int32_t eventNumber, int32_t kind, bool autoRemove)
    : eventNumber(eventNumber)
    , subscriptionKind(kind)
    , autoRemove(autoRemove)
{
}

int32_t TEventSubscription::obj_compare(const TObject& other, int64_t context) const
{
    const auto& subscription = static_cast<const TEventSubscription&>(other);
    if (eventNumber != subscription.eventNumber)
        return 1;
    if (context != kMatchNumberOnly && subscriptionKind != subscription.subscriptionKind)
        return 1;
    return 0;
}

uint64_t TEventSubscription::obj_getHashedValue() const
{
    return static_cast<uint64_t>(static_cast<int64_t>(eventNumber));
}

void TEventSubscription::notify(const TEventArguments&)
{
    WarnOnce(notifyWarned, "notifiyOneObserver", 245);
}

TVirtualNotificationSubscription::TVirtualNotificationSubscription(int32_t eventNumber, TEventObserver* target,
                                                                   bool autoRemove)
    : TEventSubscription(eventNumber, kVirtualNotificationKind, autoRemove)
    , target(target)
{
}

int32_t TVirtualNotificationSubscription::obj_compare(const TObject& other, int64_t context) const
{
    if (const int32_t result = TEventSubscription::obj_compare(other, context))
        return result;
    if (context == kMatchNumberOnly)
        return 0;
    // Equal kinds here, so the other is a virtual notification too.
    const auto& subscription = static_cast<const TVirtualNotificationSubscription&>(other);
    return target == subscription.target ? 0 : 1;
}

void TVirtualNotificationSubscription::notify(const TEventArguments& arguments)
{
    if (target == arguments.excluded)
        return;
    target->onObservedEvent(eventNumber, arguments.value, arguments.number, arguments.value2, arguments.variant,
                            arguments.publisher, arguments.extra);
}

// -------------------------------------------------------- TSubscriptionChain

void TSubscriptionChain::clear()
{
    if (const std::shared_ptr<TEventPublisher*> alive = publisher.lock()) {
        TEventPublisher* owner = *alive;
        // A subscription removed meanwhile by other means is gone, and so is
        // the rest of the chain behind it: stop there rather than read it.
        TEventSubscription* subscription = first;
        while (subscription && owner->isRegistered(subscription)) {
            TEventSubscription* following = subscription->chainNext;
            owner->subscriptionMap.removeAndDelete(subscription);
            subscription = following;
        }
    }
    first = nullptr;
    publisher.reset();
}

// ----------------------------------------------------------- TEventPublisher

TEventPublisher::TEventPublisher(const QByteArray& name, int32_t bucketCount)
    : publisherName(name)
    , liveness(std::make_shared<TEventPublisher*>(this))
    , subscriptionMap(bucketCount, 1)
    , allEventsObservers(1)
{
}

TEventPublisher::~TEventPublisher()
{
    for (TEventSubscription* s = subscriptionMap.firstMember(); s;) {
        TEventSubscription* following = TFlexHashMap<TEventSubscription>::nextMember(s);
        if (s->autoRemove)
            subscriptionMap.removeAndDelete(s);
        s = following;
    }
    if (subscriptionMap.count != 0)
        dumpSubscriptions();
    allEventsObservers.clear();
    subscriptionMap.clear();
    liveness.reset();
}

void TEventPublisher::publishEvent(int32_t eventNumber, int64_t value, double number, int64_t value2,
                                   const QVariant& variant, const TEventObserver* excluded, int32_t extra)
{
    const TEventArguments arguments{value, number, value2, variant, excluded, this, extra};
    const TEventSubscription probe(eventNumber);
    try {
        {
            TCompareArgScope scope(subscriptionMap, TEventSubscription::kMatchNumberOnly);
            TFlexHashMapImp::TMemberArray matches;
            subscriptionMap.collectEqual(probe, matches);
            if (!matches.isEmpty()) {
                TFlexHashMapImp::TRemovalGuard guard(subscriptionMap);
                for (THashableElement* member : matches) {
                    // A removed member may be gone: test it before anything else.
                    if (guard.isRemoved(member))
                        continue;
                    auto* subscription = static_cast<TEventSubscription*>(member);
                    if (subscription->active)
                        subscription->notify(arguments);
                }
            }
        }
        if (allEventsObservers.isEmpty())
            return;
        // Observers may end all-events subscriptions while they are told:
        // each one is looked up again before its turn.
        QVarLengthArray<TVirtualNotificationSubscription*, 16> observers;
        for (auto* s = allEventsObservers.head(); s; s = allEventsObservers.next(s))
            observers.append(s);
        for (TVirtualNotificationSubscription* s : observers) {
            if (allEventsObservers.indexOf(s) < 0)
                continue;
            TVirtualNotificationSubscription once(eventNumber, s->target);
            once.notify(arguments);
        }
    } catch (...) {
        // An observer's failure ends this publication and goes no further.
    }
}

QByteArray TEventPublisher::eventName(int32_t eventNumber) const
{
    return QByteArray::number(eventNumber);
}

void TEventPublisher::dumpSubscriptions() const
{
    bool any = false;
    for (auto* s = subscriptionMap.firstMember(); s && !any; s = TFlexHashMap<TEventSubscription>::nextMember(s))
        any = !s->autoRemove;
    if (!any)
        return;
    qCWarning(LogCustomEvent, "TEventPublisher name: %s", publisherName.constData());
    for (auto* s = subscriptionMap.firstMember(); s; s = TFlexHashMap<TEventSubscription>::nextMember(s)) {
        if (!s->autoRemove)
            qCInfo(LogCustomEvent, "%s", eventName(s->eventNumber).constData());
    }
}

TVirtualNotificationSubscription* TEventPublisher::subscribe(TSubscriptionChain* chain, int32_t eventNumber,
                                                             TEventObserver* target, bool autoRemove)
{
    TCompareArgScope scope(subscriptionMap, 0);
    auto* subscription = new TVirtualNotificationSubscription(eventNumber, target, autoRemove);
    subscriptionMap.insert(subscription);
    if (chain) {
        subscription->chainNext = chain->first;
        chain->first = subscription;
        chain->publisher = liveness;
    }
    return subscription;
}

void TEventPublisher::unsubscribe(int32_t eventNumber, TEventObserver* target)
{
    TCompareArgScope scope(subscriptionMap, 0);
    const TVirtualNotificationSubscription probe(eventNumber, target);
    subscriptionMap.removeAllEqual(probe);
}

TVirtualNotificationSubscription* TEventPublisher::findSubscription(int32_t eventNumber, TEventObserver* target)
{
    TCompareArgScope scope(subscriptionMap, 0);
    const TVirtualNotificationSubscription probe(eventNumber, target);
    return static_cast<TVirtualNotificationSubscription*>(subscriptionMap.find(probe));
}

TVirtualNotificationSubscription* TEventPublisher::observeAll(TEventObserver* observer)
{
    return allEventsObservers.append(new TVirtualNotificationSubscription(0, observer));
}

void TEventPublisher::removeAllEventsSubscription(TEventSubscription* subscription)
{
    if (subscription && allEventsObservers.list.indexOf(subscription) >= 0)
        allEventsObservers.list.removeAndDelete(subscription);
}

void TEventPublisher::removeSubscription(TEventSubscription* subscription)
{
    if (subscription && isRegistered(subscription))
        subscriptionMap.removeAndDelete(subscription);
}

int32_t TEventPublisher::unsubscribeTarget(TEventObserver* observer)
{
    int32_t removed = 0;
    for (TEventSubscription* s = subscriptionMap.firstMember(); s;) {
        TEventSubscription* following = TFlexHashMap<TEventSubscription>::nextMember(s);
        if (s->subscriptionKind == TEventSubscription::kVirtualNotificationKind
            && static_cast<TVirtualNotificationSubscription*>(s)->target == observer) {
            subscriptionMap.removeAndDelete(s);
            ++removed;
        }
        s = following;
    }
    for (auto* s = allEventsObservers.head(); s;) {
        auto* following = allEventsObservers.next(s);
        if (s->target == observer) {
            allEventsObservers.removeAndDelete(s);
            ++removed;
        }
        s = following;
    }
    return removed;
}

bool TEventPublisher::isRegistered(const TEventSubscription* subscription) const
{
    // By identity only: the subscription may no longer exist.
    return subscriptionMap.indexOf(subscription) >= 0;
}
