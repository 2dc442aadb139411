#include "platform/files/path.h"

#include <algorithm>

namespace Halvorn::Core {

namespace {

bool isAsciiLetter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

size_t driveRootLength(std::string_view path) noexcept
{
    const size_t start = !path.empty() && path[0] == '/' ? 1 : 0;
    if (path.size() < start + 2 || !isAsciiLetter(path[start]) || path[start + 1] != ':')
        return 0;
    if (path.size() > start + 2 && path[start + 2] != '/')
        return 0;
    return start + 2;
}

void toGenericSeparators(std::string& text) noexcept
{
    std::replace(text.begin(), text.end(), '\\', '/');
}

Path::Path(std::string text) : m_text(std::move(text))
{
    toGenericSeparators(m_text);
}

bool Path::hasDriveRoot() const noexcept
{
    return driveRootLength(m_text) != 0;
}

bool Path::isAbsolute() const noexcept
{
    return hasDriveRoot() || (!m_text.empty() && m_text[0] == '/');
}

std::string_view Path::fileName() const noexcept
{
    return Halvorn::Core::fileName(m_text);
}

Path Path::joined(const Path& other) const
{
    if (other.empty())
        return *this;
    Path result;
    result.m_text = m_text;
    std::string_view rest = other.m_text;
    if (!m_text.empty() && m_text.back() == '/') {
        rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
    } else if (rest.front() != '/') {
        result.m_text += '/';
    }
    result.m_text += rest;
    return result;
}

std::string_view rootPart(std::string_view path) noexcept
{
    if (const size_t drive = driveRootLength(path))
        return path.substr(0, drive < path.size() ? drive + 1 : drive);
    if (path.size() > 3 && path.substr(0, 2) == "//") {
        const size_t third = path.find('/', 2);
        if (third != std::string_view::npos)
            return path.substr(0, third + 1);
    }
    if (!path.empty() && path[0] == '/')
        return path.substr(0, 1);
    return {};
}

std::string_view fileName(std::string_view path) noexcept
{
    if (rootPart(path).size() == path.size())
        return {};
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view extension(std::string_view path) noexcept
{
    const std::string_view name = fileName(path);
    if (name == "." || name == "..")
        return {};
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view extensionWithoutDot(std::string_view path) noexcept
{
    const std::string_view ext = extension(path);
    return ext.empty() ? ext : ext.substr(1);
}

void replaceExtension(std::string& path, std::string_view newExtension)
{
    path.resize(path.size() - extension(path).size());
    if (!newExtension.empty() && newExtension.front() != '.')
        path += '.';
    path += newExtension;
}

} // namespace Halvorn::Core
