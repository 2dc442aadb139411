#include "foundation/paths/path_validity.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/text/view_split.h"

#include <QtCore/QStringList>

namespace {

// One or more characters, none of * ? < > : " / | and backslash.
bool MatchesNamePattern(QStringView part) noexcept
{
    if (part.isEmpty())
        return false;
    for (QChar c : part) {
        switch (c.unicode()) {
        case u'*':
        case u'?':
        case u'<':
        case u'>':
        case u':':
        case u'"':
        case u'/':
        case u'|':
        case u'\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

// A letter a to z in either case, then a colon.
bool MatchesDrivePattern(QStringView part) noexcept
{
    if (part.size() != 2 || part[1] != u':')
        return false;
    const char16_t letter = part[0].unicode() | 0x20;
    return letter >= u'a' && letter <= u'z';
}

} // namespace

bool IsValidPath(const QString& path, bool rootAloneAllowed, bool edgeSpacesRejected)
{
    if (path.isEmpty())
        return false;
    const bool unc = path.startsWith(QStringLiteral("\\\\"));
    const char16_t* text = reinterpret_cast<const char16_t*>(path.utf16()) + (unc ? 2 : 0);
    QList<QStringView> parts = SplitToViews(text, u"\\/", false, true);
    if (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();

    if (parts.size() == 1)
        return rootAloneAllowed && TPath::hasRoot(path);
    if (parts.size() < 2)
        return false;
    if (unc) {
        if (parts.size() < 3 || !MatchesNamePattern(parts.front()))
            return false;
    } else if (!MatchesDrivePattern(parts.front())) {
        // An empty first part is the root folder of an absolute path here
        // ("\home\a.wav"); a doubled leading separator is a UNC path above.
        if (!parts.front().isEmpty())
            return false;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        if (!MatchesNamePattern(part) || !IsValidFileName(part, false, true, true))
            return false;
        if (edgeSpacesRejected && (part.front() == u' ' || part.back() == u' '))
            return false;
    }
    return true;
}

QString ValidFileName(QString name, bool separatorsAllowed, bool strict, bool fallbackName, QChar replacement)
{
    MakeValidFileName(name, separatorsAllowed, strict, fallbackName, replacement, true);
    return name;
}

TPath MakeValidPath(const QString& path)
{
    QString root;
    QStringList parts;
    TPath::components(path, root, parts);
    const QChar replacement = FileNameReplacementChar();
    for (QString& part : parts)
        MakeValidFileName(part, false, false, true, replacement, true);
    return TPath(root + parts.join(u'\\'));
}
