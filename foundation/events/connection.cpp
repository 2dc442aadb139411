#include "foundation/events/connection.h"

#include "foundation/events/subject.h"

TConnectionBase::~TConnectionBase()
{
    if (!subject)
        return;
    TObserverEntry& entry = subject->m_entries[index];
    entry.context = nullptr;
    entry.invoker = nullptr;
    entry.connection.release();
    entry.connection.clear();
    subject->m_needsCompaction = true;
}

TConnectionHandle::TConnectionHandle(TConnectionHandle&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr))
    , m_block(std::exchange(other.m_block, nullptr))
{
}

TConnectionHandle& TConnectionHandle::operator=(TConnectionHandle&& other) noexcept
{
    if (this != &other) {
        m_connection = std::exchange(other.m_connection, nullptr);
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

void TConnectionHandle::adopt(TConnectionBase* connection, TConnectionControlBlock* block) noexcept
{
    release();
    m_connection = connection;
    m_block = block;
}

void TConnectionHandle::reset(TConnectionBase* connection)
{
    adopt(connection, new TConnectionControlBlock);
}

TConnectionHandle TConnectionHandle::strongCopy() const noexcept
{
    TConnectionHandle copy;
    copy.m_connection = m_connection;
    copy.m_block = m_block;
    if (m_block)
        ++m_block->strongCount;
    return copy;
}

TConnectionHandle TConnectionHandle::latentCopy() const noexcept
{
    TConnectionHandle copy;
    copy.m_connection = m_connection;
    copy.m_block = m_block;
    if (m_block)
        ++m_block->handleCount;
    return copy;
}

void TConnectionHandle::release() noexcept
{
    if (!m_block) {
        m_connection = nullptr;
        return;
    }
    if (--m_block->strongCount > 0)
        return;
    const bool owns = m_block->ownsConnection;
    if (m_block->handleCount == 0)
        delete m_block;
    m_block = nullptr;
    TConnectionBase* connection = std::exchange(m_connection, nullptr);
    if (owns)
        delete connection;
}

void TConnectionHandle::releaseLatent() noexcept
{
    if (m_block && --m_block->handleCount == 0 && m_block->strongCount == 0)
        delete m_block;
    clear();
}

TLatentSubjectConnection& TLatentSubjectConnection::operator=(const TLatentSubjectConnection& other) noexcept
{
    if (this != &other) {
        TConnectionHandle copy = other.m_handle.latentCopy();
        m_handle.releaseLatent();
        m_handle = std::move(copy);
    }
    return *this;
}

TLatentSubjectConnection& TLatentSubjectConnection::operator=(TLatentSubjectConnection&& other) noexcept
{
    if (this != &other) {
        m_handle.releaseLatent();
        m_handle = std::move(other.m_handle);
    }
    return *this;
}

void TLatentSubjectConnection::disconnect() noexcept
{
    TConnectionHandle strong = m_handle.lock();
    if (strong.isEmpty())
        return;
    if (TSubjectBase* subject = strong.connection()->subject) {
        TConnectionHandle& entryHandle = subject->m_entries[strong.connection()->index].connection;
        entryHandle.release();
        entryHandle.clear();
        subject->m_needsCompaction = true;
    }
    // The last strong reference: deletes the connection, which empties its entry.
    strong.release();
}
