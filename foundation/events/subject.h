#pragma once

// TSubject<void(Args...)>: the program's own observer list over one call
// signature, lighter than a Qt signal. Each observer is an entry {context,
// invoker, strong connection handle}; observeWith returns the observer's
// latent handle (connection.h).
//
// Notification visits the entries present when it starts, in order, and
// skips ended ones (null invoker); observers may disconnect themselves or
// others, or add observers, while it runs. Ended entries are removed only
// when the outermost notification ends, so nothing moves under a running
// visit. An exception thrown by an observer is logged and ends that visit.
// One thread; no locking.

#include "foundation/events/connection.h"
#include "source/shared/flex_vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

using TObserverInvoker = void (*)();

struct TObserverEntry
{
    // The observer's callable when it fits in the word, else a heap copy.
    void* context;
    // Null marks an ended entry. Cast back to the subject's own invoker type.
    TObserverInvoker invoker;
    TConnectionHandle connection; // strong
};

class TSubjectBase
{
public:
    TSubjectBase(const TSubjectBase&) = delete;
    TSubjectBase& operator=(const TSubjectBase&) = delete;

    // Moves the live entries down over the ended ones, keeping their order.
    void compact();
    // Ends every connection and removes every entry.
    void clear();

    // Entries, ended ones included until the next compaction.
    int64_t entryCount() const { return m_entries.size(); }
    int64_t entryCapacity() const { return m_entries.capacity(); }
    int64_t observerCount() const;
    bool isNotifying() const { return m_notifying; }
    bool needsCompaction() const { return m_needsCompaction; }
    const TObserverEntry& entryAt(int64_t index) const { return m_entries[index]; }

protected:
    TSubjectBase() = default;
    ~TSubjectBase();

    // Appends an entry for context and invoker and gives it the connection
    // that makeConnection (subject, index) allocates. Nothing is left behind
    // when an allocation throws.
    template <typename MakeConnection>
    TLatentSubjectConnection addEntry(void* context, TObserverInvoker invoker, MakeConnection makeConnection)
    {
        auto* block = new TConnectionControlBlock;
        const int64_t index = m_entries.size();
        TConnectionBase* connection = nullptr;
        try {
            m_entries.emplaceBack(TObserverEntry{nullptr, nullptr, TConnectionHandle()});
            try {
                connection = makeConnection(this, int32_t(index));
            } catch (...) {
                m_entries.removeLast();
                throw;
            }
        } catch (...) {
            delete block;
            throw;
        }
        TObserverEntry& entry = m_entries[index];
        entry.context = context;
        entry.invoker = invoker;
        entry.connection.adopt(connection, block);
        return TLatentSubjectConnection(entry.connection.latentCopy());
    }

    // Calls visit(entry) for each live entry present at the start.
    template <typename Visit>
    void notifyEntries(Visit visit)
    {
        const bool outermost = !m_notifying;
        m_notifying = true;
        const int64_t count = m_entries.size();
        try {
            for (int64_t i = 0; i < count; ++i) {
                // Read afresh: an earlier observer may have ended this one or
                // made the array move.
                if (m_entries[i].invoker)
                    visit(&m_entries[i]);
            }
        } catch (...) {
            ReportObserverException();
        }
        if (outermost)
            endOutermostNotification();
    }

    // For heap copies of callables whose connection ends while a
    // notification runs: they are deleted when it has ended, since the
    // callable may be the one running.
    void deleteWhenIdle(void* copy, void (*deleter)(void*));

private:
    friend class TConnectionBase;
    friend class TLatentSubjectConnection;
    template <typename>
    friend class TConnectionWithCleaner;

    static void ReportObserverException();
    void endOutermostNotification();

    TFlexVector<TObserverEntry> m_entries;
    struct TDeferredDelete
    {
        void* copy;
        void (*deleter)(void*);
    };
    TFlexVector<TDeferredDelete> m_deferredDeletes;
    bool m_notifying = false;
    bool m_needsCompaction = false;
};

// The connection of an observer whose callable lives on the heap: it deletes
// the copy when the connection ends.
template <typename Functor>
class TConnectionWithCleaner final : public TConnectionBase
{
public:
    TConnectionWithCleaner(TSubjectBase* subject, int32_t index, Functor* copy)
        : TConnectionBase(subject, index)
        , m_copy(copy)
    {
    }
    ~TConnectionWithCleaner() override;

private:
    Functor* m_copy;
};

template <typename Signature>
class TSubject;

template <typename... Args>
class TSubject<void(Args...)> : public TSubjectBase
{
public:
    TSubject() = default;
    ~TSubject() = default;

    // Adds an observer; it is called by every notification from the next one
    // on until the connection ends.
    template <typename Callable>
    TLatentSubjectConnection observeWith(Callable&& callable)
    {
        using Functor = std::decay_t<Callable>;
        if constexpr (fitsInWord<Functor>()) {
            void* context = nullptr;
            ::new (static_cast<void*>(&context)) Functor(std::forward<Callable>(callable));
            return addEntry(context, reinterpret_cast<TObserverInvoker>(&invokeInWord<Functor>), &makePlainConnection);
        } else {
            std::unique_ptr<Functor> copy(new Functor(std::forward<Callable>(callable)));
            void* context = copy.get();
            return addEntry(context, reinterpret_cast<TObserverInvoker>(&invokeOnHeap<Functor>),
                            [&copy](TSubjectBase* subject, int32_t index) {
                                auto* connection = new TConnectionWithCleaner<Functor>(subject, index, copy.get());
                                copy.release(); // the connection owns it now
                                return connection;
                            });
        }
    }

    // Adds a member function of object as an observer: the object is the
    // entry's word, so nothing is copied to the heap. The object must stay
    // alive while the connection lasts:
    //     m_tick = subject.observe<&TView::onTick>(this);
    template <auto Member, typename Object>
    TLatentSubjectConnection observe(Object* object)
    {
        static_assert(std::is_invocable_v<decltype(Member), Object*, Args...>,
                      "the member must take the subject's arguments");
        void* context = const_cast<void*>(static_cast<const void*>(object));
        return addEntry(context, reinterpret_cast<TObserverInvoker>(&invokeMember<Object, Member>),
                        &makePlainConnection);
    }

    void notify(Args... args)
    {
        notifyEntries([&](TObserverEntry* entry) {
            reinterpret_cast<Invoker>(entry->invoker)(entry, args...);
        });
    }

private:
    using Invoker = void (*)(TObserverEntry*, Args...);

    template <typename Functor>
    static constexpr bool fitsInWord()
    {
        return sizeof(Functor) <= sizeof(void*) && alignof(Functor) <= alignof(void*)
               && std::is_trivially_copyable_v<Functor> && std::is_trivially_destructible_v<Functor>;
    }

    static TConnectionBase* makePlainConnection(TSubjectBase* subject, int32_t index)
    {
        return new TConnectionBase(subject, index);
    }

    template <typename Object, auto Member>
    static void invokeMember(TObserverEntry* entry, Args... args)
    {
        (static_cast<Object*>(entry->context)->*Member)(args...);
    }

    // The entry may move while the observer runs: read it before the call
    // and never after.
    template <typename Functor>
    static void invokeInWord(TObserverEntry* entry, Args... args)
    {
        void* word = entry->context;
        (*std::launder(reinterpret_cast<Functor*>(&word)))(args...);
    }

    template <typename Functor>
    static void invokeOnHeap(TObserverEntry* entry, Args... args)
    {
        (*static_cast<Functor*>(entry->context))(args...);
    }
};

template <typename Functor>
TConnectionWithCleaner<Functor>::~TConnectionWithCleaner()
{
    if (subject && subject->isNotifying())
        subject->deleteWhenIdle(m_copy, [](void* copy) { delete static_cast<Functor*>(copy); });
    else
        delete m_copy;
}
