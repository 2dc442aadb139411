#pragma once

// Connections of the program's own observer lists (TSubject). Every observer
// added to a subject is one heap connection record; the subject's entry holds
// the only strong reference to it, and the code that added the observer gets
// a latent handle through which it can end the connection at any time. Either
// side may go first: handles that outlive their connection report it gone,
// and disconnecting through them does nothing.
//
// Counts are plain integers: a subject and its connections belong to one
// thread (the main thread for the user interface's subjects).

#include <cstdint>
#include <utility>

class TSubjectBase;

// Shared by a connection's strong and latent handles. Freed by whichever
// release brings the second of the two counts to 0.
struct TConnectionControlBlock
{
    int32_t strongCount = 1;
    int32_t handleCount = 0;
    bool ownsConnection = true;
};

class TConnectionBase
{
public:
    TConnectionBase(TSubjectBase* subject, int32_t index)
        : subject(subject)
        , index(index)
    {
    }
    // Empties the subject's entry of this connection and flags the subject
    // for compaction.
    virtual ~TConnectionBase();
    TConnectionBase(const TConnectionBase&) = delete;
    TConnectionBase& operator=(const TConnectionBase&) = delete;

    TSubjectBase* subject;
    // The entry's position in the subject; kept up to date by compaction.
    int32_t index;
};

// Two words: the connection and its control block; both null when empty.
// The same words serve as a strong reference (the subject's entry) or a
// latent one (an observer's handle); the owner says which by the release it
// calls, so the destructor releases nothing.
class TConnectionHandle
{
public:
    TConnectionHandle() noexcept = default;
    TConnectionHandle(TConnectionHandle&& other) noexcept;
    TConnectionHandle& operator=(TConnectionHandle&& other) noexcept;
    TConnectionHandle(const TConnectionHandle&) = delete;
    TConnectionHandle& operator=(const TConnectionHandle&) = delete;

    // Releases the strong reference held, then holds connection with block,
    // a new block {strong 1, handles 0, owns}.
    void adopt(TConnectionBase* connection, TConnectionControlBlock* block) noexcept;
    // The same with a block of its own. The block is allocated first, so
    // that a failed allocation leaves the handle as it was.
    void reset(TConnectionBase* connection);
    TConnectionHandle strongCopy() const noexcept;
    TConnectionHandle latentCopy() const noexcept;
    // Drops a strong reference. At strong count 0 the block pointer is
    // cleared before the connection is deleted, so that the connection's
    // destructor, releasing this very handle again, finds nothing to drop.
    // Above 0 the handle keeps its words.
    void release() noexcept;
    // Drops a latent reference and empties the handle.
    void releaseLatent() noexcept;
    void clear() noexcept { m_connection = nullptr, m_block = nullptr; }

    // No block, or no strong reference left.
    bool expired() const noexcept { return !m_block || m_block->strongCount == 0; }
    // A strong copy, or an empty handle when expired.
    TConnectionHandle lock() const noexcept { return expired() ? TConnectionHandle() : strongCopy(); }

    TConnectionBase* connection() const noexcept { return m_connection; }
    const TConnectionControlBlock* block() const noexcept { return m_block; }
    bool isEmpty() const noexcept { return m_connection == nullptr && m_block == nullptr; }

private:
    TConnectionBase* m_connection = nullptr;
    TConnectionControlBlock* m_block = nullptr;
};

// What TSubject::observeWith returns. Letting it go leaves the observer
// connected; disconnect() ends the connection.
class TLatentSubjectConnection
{
public:
    TLatentSubjectConnection() noexcept = default;
    explicit TLatentSubjectConnection(TConnectionHandle&& latent) noexcept
        : m_handle(std::move(latent))
    {
    }
    TLatentSubjectConnection(const TLatentSubjectConnection& other) noexcept
        : m_handle(other.m_handle.latentCopy())
    {
    }
    TLatentSubjectConnection(TLatentSubjectConnection&& other) noexcept = default;
    TLatentSubjectConnection& operator=(const TLatentSubjectConnection& other) noexcept;
    TLatentSubjectConnection& operator=(TLatentSubjectConnection&& other) noexcept;
    ~TLatentSubjectConnection() { m_handle.releaseLatent(); }

    // Ends the connection. Harmless when it or its subject is already gone.
    void disconnect() noexcept;
    bool isConnected() const noexcept { return !m_handle.expired(); }
    bool isEmpty() const noexcept { return m_handle.isEmpty(); }

private:
    TConnectionHandle m_handle;
};

// A connection that ends itself: its destructor and an assignment disconnect
// whatever it held before.
class TSubjectConnection
{
public:
    TSubjectConnection() noexcept = default;
    TSubjectConnection(TLatentSubjectConnection&& latent) noexcept
        : m_connection(std::move(latent))
    {
    }
    TSubjectConnection(TSubjectConnection&& other) noexcept = default;
    TSubjectConnection(const TSubjectConnection&) = delete;
    TSubjectConnection& operator=(const TSubjectConnection&) = delete;
    TSubjectConnection& operator=(TSubjectConnection&& other) noexcept
    {
        if (this != &other) {
            m_connection.disconnect();
            m_connection = std::move(other.m_connection);
        }
        return *this;
    }
    ~TSubjectConnection() { m_connection.disconnect(); }

    void disconnect() noexcept { m_connection.disconnect(); }
    bool isConnected() const noexcept { return m_connection.isConnected(); }

private:
    TLatentSubjectConnection m_connection;
};
