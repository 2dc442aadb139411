#pragma once

// URIs of the file-system layer. Only the scheme and the path are read here;
// URIs are made from paths, never parsed from text.

#include "platform/files/path.h"

#include <string>
#include <string_view>

namespace Halvorn::Core {

class URI
{
public:
    URI() = default;
    // The path is set with setPath.
    URI(std::string scheme, std::string_view path);
    // A URI with only a path, taken literally: a "%" in a file name stays a
    // "%" (it is escaped before the decoding of setPath).
    static URI fromPath(const Path& path);

    const std::string& scheme() const noexcept { return m_scheme; }
    const std::string& authority() const noexcept { return m_authority; }
    const std::string& query() const noexcept { return m_query; }
    const std::string& fragment() const noexcept { return m_fragment; }
    Path path() const { return Path(m_path); }
    const std::string& pathText() const noexcept { return m_path; }

    void setScheme(std::string scheme) { m_scheme = std::move(scheme); }
    void setAuthority(std::string authority) { m_authority = std::move(authority); }
    void setQuery(std::string query) { m_query = std::move(query); }
    void setFragment(std::string fragment) { m_fragment = std::move(fragment); }
    // Stores normalizeUriPath(text).
    void setPath(std::string_view text);
    // setPath of a plain path, "%" kept literally.
    void setLocalPath(const Path& path);

    friend bool operator==(const URI&, const URI&) = default;

private:
    std::string m_scheme;
    std::string m_authority;
    std::string m_path;
    std::string m_query;
    std::string m_fragment;
};

// Percent-decoding ("%" and two hexadecimal digits; any other "%" stays),
// "\" to "/", then "." and ".." resolved and empty components dropped below
// the root: a drive root (C:, C:/, /C:/) or, on this platform, a leading "/".
// "." survives only as the sole component; ".." that cannot climb stays.
std::string normalizeUriPath(std::string_view text);
// The same without the percent-decoding.
std::string lexicallyNormal(std::string_view text);

} // namespace Halvorn::Core
