#include "platform/files/uri.h"

#include "source/shared/hex_digit.h"

#include <vector>

namespace Halvorn::Core {

namespace {

std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            // A "%" without two hexadecimal digits is kept as it is rather than
            // turned into an arbitrary byte.
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string escapedPercent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string normalizeUriPath(std::string_view input)
{
    return lexicallyNormal(percentDecoded(input));
}

std::string lexicallyNormal(std::string_view input)
{
    std::string text(input);
    toGenericSeparators(text);

    size_t rootLength = driveRootLength(text);
    if (rootLength != 0 && rootLength < text.size())
        ++rootLength; // the "/" after the drive
    else if (rootLength == 0 && !text.empty() && text[0] == '/')
        rootLength = 1;
    const std::string root = text.substr(0, rootLength);

    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(text).substr(rootLength);
    std::vector<std::string_view> raw;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty())
            raw.push_back(part);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    for (const std::string_view part : raw) {
        if (part == ".") {
            if (raw.size() == 1)
                parts.push_back(part);
        } else if (part == "..") {
            if (parts.empty() || parts.back() == "..")
                parts.push_back(part);
            else
                parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }

    std::string out = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!out.empty() && out.back() != '/')
            out += '/';
        out += parts[i];
    }
    return out;
}

URI::URI(std::string scheme, std::string_view path) : m_scheme(std::move(scheme))
{
    setPath(path);
}

URI URI::fromPath(const Path& path)
{
    URI uri;
    uri.setLocalPath(path);
    return uri;
}

void URI::setPath(std::string_view text)
{
    m_path = normalizeUriPath(text);
}

void URI::setLocalPath(const Path& path)
{
    m_path = normalizeUriPath(escapedPercent(path.str()));
}

} // namespace Halvorn::Core
