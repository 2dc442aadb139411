#pragma once

// Generic paths of the file-system layer: UTF-8 text with "/" as the only
// separator. A drive root (C:, C:/, /C:, /C:/) is kept for paths that come
// from stored Windows data; on this platform a path that starts with "/" is
// absolute as well.

#include <compare>
#include <string>
#include <string_view>

namespace Halvorn::Core {

class Path
{
public:
    Path() = default;
    // Every "\" becomes "/".
    Path(std::string text);
    Path(std::string_view text) : Path(std::string(text)) {}
    Path(const char* text) : Path(std::string(text ? text : "")) {}

    const std::string& str() const noexcept { return m_text; }
    const char* c_str() const noexcept { return m_text.c_str(); }
    bool empty() const noexcept { return m_text.empty(); }

    bool hasDriveRoot() const noexcept;
    bool isAbsolute() const noexcept;
    // The text after the last "/"; empty for a path that is only a root.
    std::string_view fileName() const noexcept;

    // The appended path after one "/": leading separators of other are dropped
    // when this path already ends with "/"; an empty other changes nothing.
    Path joined(const Path& other) const;
    friend Path operator/(const Path& base, const Path& other) { return base.joined(other); }

    friend bool operator==(const Path& a, const Path& b) noexcept = default;
    friend auto operator<=>(const Path& a, const Path& b) noexcept = default;

private:
    std::string m_text;
};

// The drive root (optionally after one "/"), with the "/" that follows it;
// "//server/" of a share path; "/" of any other text that starts with "/";
// else empty.
std::string_view rootPart(std::string_view path) noexcept;
// The text after the last "/"; empty when the whole text is its root part.
std::string_view fileName(std::string_view path) noexcept;
// The file name's text from its last "." on ("." included); empty without a
// dot and for "." and "..".
std::string_view extension(std::string_view path) noexcept;
// The same without the dot.
std::string_view extensionWithoutDot(std::string_view path) noexcept;
// Cuts the extension, then appends newExtension with a "." unless it is
// empty or already starts with one.
void replaceExtension(std::string& path, std::string_view newExtension);
void toGenericSeparators(std::string& text) noexcept;
// A drive letter and ":" that end the text or are followed by "/", after an
// optional leading "/"; the length of that prefix without the "/" after it,
// or 0.
size_t driveRootLength(std::string_view path) noexcept;

} // namespace Halvorn::Core
