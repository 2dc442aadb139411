#include "foundation/paths/file_name_match.h"

#include "foundation/paths/path.h"
#include "foundation/text/view_split.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr qsizetype kSortDigits = 15;

bool IsDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString PaddedDigits(QStringView digits)
{
    QString padded;
    if (digits.size() < kSortDigits)
        padded.fill(u'0', kSortDigits - digits.size());
    padded += digits;
    return padded;
}

// The C library's mapping, unit by unit, as file-name matching has always done.
char16_t UpperUnit(char16_t c)
{
    return char16_t(std::towupper(wint_t(c)));
}

} // namespace

QString RemoveLastSuffix(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString RootFolderName(const QString& root)
{
    QString text = root;
    while (!text.isEmpty() && (text.back() == u'\\' || text.back() == u'/' || text.back() == u':'))
        text.chop(1);
    if (!text.contains(u'\\'))
        return u'{' + text + u'}';
    const QList<QStringView> parts =
        SplitToViews(reinterpret_cast<const char16_t*>(text.utf16()), u"\\", true, false);
    return u'{' + parts.value(0).toString() + QStringLiteral("}{") + parts.value(1).toString() + u'}';
}

QString NumericSortKey(const QString& name)
{
    qsizetype leading = 0;
    while (leading < name.size() && IsDecimalDigit(name[leading]))
        ++leading;
    QString key = PaddedDigits(QStringView(name).left(leading));
    const QStringView rest = QStringView(name).mid(leading);
    if (rest.isEmpty())
        return key;
    qsizetype trailingStart = rest.size();
    while (trailingStart > 0 && IsDecimalDigit(rest[trailingStart - 1]))
        --trailingStart;
    key += rest.left(trailingStart);
    key += PaddedDigits(rest.mid(trailingStart));
    return key;
}

int CompareNumberedNames(const QString& a, const QString& b)
{
    const QString baseA = TPath::baseName(a);
    const QString baseB = TPath::baseName(b);
    const int byKey = QString::compare(NumericSortKey(baseA), NumericSortKey(baseB), Qt::CaseInsensitive);
    if (byKey != 0)
        return byKey;
    return QString::compare(baseA, baseB, Qt::CaseInsensitive);
}

std::optional<QString> FindDuplicateName(QStringList names)
{
    // Sorted without regard to case first, so that names differing only in
    // case end up next to each other (a case-sensitive order puts "Zed"
    // between "Take" and "take").
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        if (QString::compare(names[i], names[i + 1], Qt::CaseInsensitive) == 0)
            return names[i];
    }
    return std::nullopt;
}

bool MatchesWildcard(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1; // pattern position after the last "*"
    qsizetype starText = 0; // where the text began to match that part
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = ++p;
            starText = t;
        } else if (p < pattern.size()
                   && (pattern[p] == u'?' || UpperUnit(pattern[p].unicode()) == UpperUnit(text[t].unicode()))) {
            ++p;
            ++t;
        } else if (starPattern >= 0) {
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool MatchesFilePattern(QStringView pattern, QStringView name)
{
    if (pattern == u"*.*")
        return true;
    return MatchesWildcard(name, pattern);
}
