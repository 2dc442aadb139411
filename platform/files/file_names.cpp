#include "platform/files/file_names.h"

#include "platform/files/path.h"

#include <algorithm>

namespace Halvorn::FS {

namespace {

constexpr std::string_view kTrailingBlanks = " \n\r\t";
constexpr std::string_view kPortableChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";

bool lengthAccepted(std::string_view name) noexcept
{
    return !name.empty() && name.size() <= kMaxFileNameBytes;
}

bool containsAny(std::string_view name, std::string_view chars) noexcept
{
    return name.find_first_of(chars) != std::string_view::npos;
}

void replaceChars(std::string& name, std::string_view chars, char replacement)
{
    for (char& c : name) {
        if (chars.find(c) != std::string_view::npos)
            c = replacement;
    }
}

// At most 255 bytes, never ending inside a UTF-8 sequence: a name cut in the
// middle of a character would no longer be valid text.
void cutToMaxLength(std::string& name)
{
    if (name.size() <= kMaxFileNameBytes)
        return;
    size_t end = kMaxFileNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
}

char lowered(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Steps 1 to 3 shared by the two makers; true when the name was one of the
// special cases and is final.
bool applyCommonSteps(std::string& name, char replacement)
{
    cutToMaxLength(name);
    if (name.empty() || name == ".") {
        name.assign(1, replacement);
        return true;
    }
    if (name == "..") {
        name.assign(2, replacement);
        return true;
    }
    return false;
}

} // namespace

const std::string& invalidFileNameChars()
{
    static const std::string chars("<>\\/:*?|\"\t\n\r");
    return chars;
}

const std::string& genericInvalidFileNameChars()
{
    static const std::string chars("/:*?\t\n\r");
    return chars;
}

bool isReservedDeviceName(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
    if (lower == "con" || lower == "nul" || lower == "prn" || lower == "aux")
        return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
           lower[3] <= '9';
}

std::string fileStem(std::string_view path)
{
    const std::string_view name = Halvorn::Core::fileName(path);
    if (name == "." || name == "..")
        return std::string(name);
    return std::string(name.substr(0, name.rfind('.')));
}

bool isValidFileName(std::string_view name)
{
    if (!lengthAccepted(name))
        return false;
    if (kTrailingBlanks.find(name.back()) != std::string_view::npos)
        return false;
    if (name == "." || name == "..")
        return false;
    if (containsAny(name, invalidFileNameChars()))
        return false;
    if (name.back() == '.')
        return false;
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return false;
    return !isReservedDeviceName(fileStem(name));
}

std::string makeValidFileName(std::string_view input, int replacement)
{
    const char r = static_cast<char>(replacement);
    std::string name(input);
    if (applyCommonSteps(name, r))
        return name;
    if (name.back() == '.' || name.back() == ' ')
        name.back() = r;
    else if (isReservedDeviceName(name))
        name += r;
    replaceChars(name, invalidFileNameChars(), r);
    return name;
}

bool isValidGenericFileName(std::string_view name)
{
    return lengthAccepted(name) && name != "." && name != ".." && !containsAny(name, genericInvalidFileNameChars());
}

std::string makeValidGenericFileName(std::string_view input, int replacement)
{
    const char r = static_cast<char>(replacement);
    std::string name(input);
    if (applyCommonSteps(name, r))
        return name;
    replaceChars(name, genericInvalidFileNameChars(), r);
    return name;
}

bool isPortableFileName(std::string_view name)
{
    if (!lengthAccepted(name) || name.front() == '.' || name.front() == '-')
        return false;
    if (!isValidGenericFileName(name) || !isValidFileName(name))
        return false;
    return name.find_first_not_of(kPortableChars) == std::string_view::npos;
}

std::string makePortableFileName(std::string_view input)
{
    std::string name = makeValidFileName(makeValidGenericFileName(input, '_'), '_');
    if (name.empty())
        name.assign(1, '_');
    cutToMaxLength(name);
    if (name.front() == '.' || name.front() == '-')
        name.front() = '_';
    for (char& c : name) {
        if (kPortableChars.find(c) == std::string_view::npos)
            c = '_';
    }
    return name;
}

} // namespace Halvorn::FS
