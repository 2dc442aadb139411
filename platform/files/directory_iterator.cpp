#include "platform/files/directory_iterator.h"

#include "platform/files/local_directory_iterator.h"

namespace Halvorn::FS {

DirectoryIterator::DirectoryIterator(const Path& path, IterationOption option)
    : m_impl(std::make_shared<LocalDirectoryIterator>(path, option))
{
    step();
}

void DirectoryIterator::advance()
{
    if (m_impl)
        step();
}

void DirectoryIterator::step()
{
    m_impl->advance();
    m_current = m_impl->current();
    if (!m_current || m_current->isEnd())
        m_impl.reset();
}

bool operator==(const DirectoryIterator& a, const DirectoryIterator& b)
{
    if (!a.m_impl || !b.m_impl)
        return !a.m_impl && !b.m_impl;
    if (!a.m_current || !b.m_current)
        return false;
    return a.m_current->type == b.m_current->type && a.m_current->path == b.m_current->path;
}

} // namespace Halvorn::FS
