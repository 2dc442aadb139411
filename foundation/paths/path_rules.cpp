#include "foundation/paths/path_rules.h"

#include "foundation/paths/path.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <atomic>

namespace {

// Control characters and the characters Windows refuses in names; the
// separators only where a name may not hold a folder part.
bool IsInvalidChar(QChar c, bool separatorsAllowed) noexcept
{
    const char16_t u = c.unicode();
    if (u >= 0x01 && u <= 0x1F)
        return true;
    switch (u) {
    case u'*':
    case u'?':
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
        return true;
    case u'/':
    case u'\\':
        return !separatorsAllowed;
    default:
        return false;
    }
}

constexpr const char* kReservedNames[] = {
    "CON",  "PRN",  "AUX",  "CLOCK$", "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2",   "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsReservedName(QStringView name) noexcept
{
    for (const char* reserved : kReservedNames) {
        const QLatin1StringView word(reserved);
        if (!name.startsWith(word, Qt::CaseInsensitive))
            continue;
        if (name.size() == word.size() || name[word.size()] == u'.')
            return true;
    }
    return false;
}

// Removes characters at both ends for which the predicate holds.
template <typename Predicate>
void TrimWhere(QString& text, Predicate predicate)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && predicate(text[begin]))
        ++begin;
    while (end > begin && predicate(text[end - 1]))
        --end;
    if (begin != 0 || end != text.size())
        text = text.mid(begin, end - begin);
}

// Strict names end neither with white space nor with a dot.
void TrimStrictEnd(QString& name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1].isSpace() || name[end - 1] == u'.'))
        --end;
    name.truncate(end);
}

std::atomic<char16_t> g_replacementChar{u'_'};

bool IsPathSeparator(QChar c) noexcept
{
    return TPath::isSeparator(c);
}

// Trailing separators go; the Linux root "\" stays.
QString WithoutTrailingSeparators(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1]))
        --end;
    if (end == 0 && !path.isEmpty())
        return QStringLiteral("\\");
    return path.left(end);
}

QStringList SplitAtSeparatorsAndColon(QStringView text)
{
    QStringList parts;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsPathSeparator(text[i]) || text[i] == u':') {
            if (i > begin)
                parts.append(text.mid(begin, i - begin).toString());
            begin = i + 1;
        }
    }
    return parts;
}

} // namespace

bool IsValidFileName(QStringView name, bool separatorsAllowed, bool strict, bool reservedNameTest)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (IsInvalidChar(c, separatorsAllowed))
            return false;
    }
    if (strict && (name.front().isSpace() || name.back().isSpace() || name.back() == u'.'))
        return false;
    if (reservedNameTest && IsReservedName(name))
        return false;
    return true;
}

bool MakeValidFileName(QString& name, bool separatorsAllowed, bool strict, bool fallbackName, QChar replacement,
                       bool reservedNameTest)
{
    const auto invalid = [separatorsAllowed](QChar c) { return IsInvalidChar(c, separatorsAllowed); };
    TrimWhere(name, invalid);
    if (strict) {
        for (QString before; before != name;) {
            before = name;
            TrimWhere(name, [](QChar c) { return c.isSpace(); });
            TrimWhere(name, invalid);
        }
    }
    if (replacement.isNull())
        name.removeIf(invalid);
    else
        std::replace_if(name.begin(), name.end(), invalid, replacement);
    if (strict)
        TrimStrictEnd(name);
    if (!name.isEmpty() && !IsValidFileName(name, separatorsAllowed, strict, reservedNameTest)) {
        name.prepend(u'_');
        if (strict)
            TrimStrictEnd(name);
    }
    if (fallbackName && name.isEmpty())
        name = QStringLiteral("X");
    return !name.isEmpty();
}

QChar FileNameReplacementChar()
{
    return QChar(g_replacementChar.load(std::memory_order_relaxed));
}

void SetFileNameReplacementChar(QChar replacement)
{
    g_replacementChar.store(replacement.unicode(), std::memory_order_relaxed);
}

QString MakeRelativePath(const QString& base, const QString& target, int* kind)
{
    int resultKind = kRelativeUpwards;
    QString result;
    const QString from = WithoutTrailingSeparators(base);
    const QString to = WithoutTrailingSeparators(target);
    if (from.isEmpty()) {
        resultKind = kRelativeNoBase;
        result = TPath::stripRoot(to);
    } else if (from.compare(to, kSameFileCase) == 0) {
        resultKind = kRelativeInside;
        result = QStringLiteral(".");
    } else if (TPath::root(from, false).compare(TPath::root(to, false), kSameFileCase) != 0) {
        resultKind = kRelativeNone;
    } else {
        QStringList fromParts = SplitAtSeparatorsAndColon(from);
        QStringList toParts = SplitAtSeparatorsAndColon(to);
        // The drive letter or the server name is no folder; the Linux root "\"
        // and a relative base have nothing to drop.
        const bool dropFirst = TPath::hasDriveLetter(from) || (TPath::isUncPath(from) && TPath::hasRoot(from));
        if (dropFirst) {
            if (!fromParts.isEmpty())
                fromParts.removeFirst();
            if (!toParts.isEmpty())
                toParts.removeFirst();
        }
        while (!fromParts.isEmpty()) {
            if (toParts.size() < 2 || fromParts.front().compare(toParts.front(), kSameFileCase) != 0)
                break;
            fromParts.removeFirst();
            toParts.removeFirst();
        }
        QStringList parts;
        if (fromParts.isEmpty())
            resultKind = kRelativeInside;
        else
            parts.fill(QStringLiteral(".."), fromParts.size());
        parts += toParts;
        result = parts.join(u'\\');
    }
    if (kind)
        *kind = resultKind;
    return result;
}
