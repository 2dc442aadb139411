#include "foundation/paths/path.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/patterns/pattern_search.h"
#include "foundation/text/any_string_view.h"
#include "foundation/paths/path_rules.h"
#include "foundation/folders/standard_location.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/paths/path_suffix.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Two backslashes, a server name, one separator, a share name; written for the
// program's pattern matcher, where "/" escapes and "\" is an ordinary character.
constexpr char16_t kUncRootPattern[] = u"\\\\[^///*/?<>:\"|\\]+[\\//][^///*/?<>:\"|\\]+";

bool IsSep(QChar c) noexcept
{
    return TPath::isSeparator(c);
}

qsizetype LastSeparator(QStringView text) noexcept
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (IsSep(text[i]))
            return i;
    }
    return -1;
}

// Length of the UNC root \\server\share at the start of the text, or 0.
qsizetype UncRootLength(const QString& path)
{
    if (!TPath::isUncPath(path))
        return 0;
    int start = -1;
    const int length = SearchSimplePattern(reinterpret_cast<const char16_t*>(path.utf16()), kUncRootPattern, 0, &start);
    return (length >= 1 && start == 0) ? length : 0;
}

// The Linux root: exactly one leading separator ("\home"). Two leading
// separators stay the UNC form or no root at all.
bool HasSingleLeadingSeparator(QStringView path) noexcept
{
    return !path.isEmpty() && IsSep(path[0]) && (path.size() == 1 || !IsSep(path[1]));
}

void TrimTrailingSeparators(QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && IsSep(text[end - 1]))
        --end;
    text.truncate(end);
}

void TrimLeadingSeparators(QString& text)
{
    qsizetype begin = 0;
    while (begin < text.size() && IsSep(text[begin]))
        ++begin;
    text.remove(0, begin);
}

void ReplaceSlashes(QString& text, qsizetype from = 0)
{
    const qsizetype first = text.indexOf(u'/', from);
    if (first < 0)
        return;
    QChar* data = text.data();
    for (qsizetype i = first; i < text.size(); ++i) {
        if (data[i] == u'/')
            data[i] = u'\\';
    }
}

QStringList SplitAtSeparators(QStringView text, bool atColon)
{
    QStringList parts;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (end || IsSep(text[i]) || (atColon && text[i] == u':')) {
            if (i > begin)
                parts.append(text.mid(begin, i - begin).toString());
            begin = i + 1;
        }
    }
    return parts;
}

// Position of the dot that starts the suffix of the last component, or -1.
qsizetype SuffixDot(QStringView path) noexcept
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > LastSeparator(path) ? dot : -1;
}

// The last component; without withSuffix it is cut at its last dot and the
// text after the dot goes to suffix.
QString LastComponent(const QString& path, bool withSuffix, QString* suffix)
{
    if (suffix)
        suffix->clear();
    if (path.isEmpty())
        return {};
    QString name = path.mid(LastSeparator(path) + 1);
    if (!withSuffix) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0) {
            if (suffix)
                *suffix = name.mid(dot + 1);
            name.truncate(dot);
        }
    }
    return name;
}

// Ancestors of path for the naming schemes: level 0 is the path itself. The
// walk stops where the parent is empty or no longer changes.
QList<TPath> Ancestors(const QString& path, int levels)
{
    QList<TPath> result;
    TPath current(path);
    current.append(QStringLiteral("x"));
    while (result.size() < levels) {
        TPath parent = TPath::parentPath(current);
        if (parent.isEmpty() || parent.text().compare(current.text(), kSameFileCase) == 0)
            break;
        current = std::move(parent);
        result.append(current);
    }
    return result;
}

QString AncestorDisplayName(const TPath& ancestor)
{
    QString name = TPath::fileName(ancestor);
    MakeValidFileName(name, false, true, false, FileNameReplacementChar(), true);
    if (name == TPath::root(ancestor, false))
        return {};
    return name;
}

// The names of a union's items joined with " | "; a text with fewer than two
// items stays as it is.
QString UnionDisplayText(const QString& text)
{
    QStringList names;
    for (const QString& item : text.split(u'|')) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            names.append(TPath::fileName(trimmed));
    }
    if (names.size() < 2)
        return text;
    return names.join(QStringLiteral(" | "));
}

} // namespace

// --- construction ---

TPath::TPath(const QString& text) : m_text(text)
{
    normalizeSeparators();
}

TPath::TPath(QString&& text) : m_text(std::move(text))
{
    normalizeSeparators();
}

TPath::TPath(const QChar* text)
{
    if (text) {
        m_text = QString(text, -1);
        normalizeSeparators();
    }
}

TPath::TPath(QStringView text) : m_text(text.toString())
{
    normalizeSeparators();
}

TPath::TPath(const QString& folder, const char* latin1Name) : TPath(folder)
{
    if (latin1Name)
        append(QString::fromLatin1(latin1Name));
}

TPath::TPath(const QString& folder, const char16_t* name) : TPath(folder)
{
    if (name)
        append(QStringView(name));
}

TPath::TPath(const QString& folder, QStringView name) : TPath(folder)
{
    append(name);
}

TPath::TPath(const QString& folder, const QString& name) : TPath(folder)
{
    append(name);
}

TPath::TPath(const QString& folder, const QString& name1, const QString& name2) : TPath(folder)
{
    append(name1);
    append(name2);
}

TPath::TPath(ESpecialLocation location) : TPath(SpecialLocationPath(location)) {}

TPath::TPath(ESpecialLocation location, const char16_t* name) : TPath(SpecialLocationPath(location))
{
    if (name)
        append(QStringView(name));
}

TPath TPath::fromUrl(const QUrl& url)
{
    return TPath(url.toLocalFile());
}

void TPath::normalizeSeparators(qsizetype from)
{
    ReplaceSlashes(m_text, from);
}

QString TPath::toSystemPath() const
{
    return toForwardSlashes();
}

QString TPath::toNativeText() const
{
    return hasDriveLetter(m_text) || UncRootLength(m_text) > 0 ? m_text : toForwardSlashes();
}

QString TPath::nativeText(const QString& path)
{
    return TPath(path).toNativeText();
}

QString TPath::toForwardSlashes() const
{
    QString text = m_text;
    text.replace(u'\\', u'/');
    return text;
}

// --- separators ---

bool TPath::startsWithSeparator(const QString& path)
{
    return !path.isEmpty() && IsSep(path.front());
}

bool TPath::endsWithSeparator(const QString& path)
{
    return !path.isEmpty() && IsSep(path.back());
}

TPath& TPath::toNativeSeparators()
{
    normalizeSeparators();
    return *this;
}

TPath& TPath::ensureLeadingSeparator()
{
    if (!startsWithSeparator(m_text))
        m_text.prepend(u'\\');
    return *this;
}

TPath& TPath::ensureTrailingSeparator()
{
    if (!endsWithSeparator(m_text))
        m_text.append(u'\\');
    return *this;
}

TPath TPath::withTrailingSeparator() const
{
    TPath copy(*this);
    if (!copy.isEmpty())
        copy.ensureTrailingSeparator();
    return copy;
}

TPath& TPath::trimLeadingSeparators()
{
    TrimLeadingSeparators(m_text);
    return *this;
}

TPath& TPath::trimTrailingSeparators()
{
    TrimTrailingSeparators(m_text);
    return *this;
}

// --- roots ---

bool TPath::isUncPath(const QString& path)
{
    return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

bool TPath::hasDriveLetter(const QString& path)
{
    if (path.size() < 2 || path[1] != u':')
        return false;
    const char16_t letter = path[0].unicode() | 0x20;
    return letter >= u'a' && letter <= u'z';
}

bool TPath::hasRoot(const QString& path)
{
    return hasDriveLetter(path) || HasSingleLeadingSeparator(path) || UncRootLength(path) > 0;
}

QString TPath::root(const QString& path, bool withSeparator)
{
    if (const qsizetype unc = UncRootLength(path)) {
        QString result = path.left(unc);
        if (withSeparator && !IsSep(result.back()))
            result.append(u'\\');
        return result;
    }
    if (hasDriveLetter(path))
        return withSeparator ? path.left(2) + u'\\' : path.left(1);
    if (HasSingleLeadingSeparator(path))
        return QStringLiteral("\\");
    return {};
}

TPath TPath::stripRoot(const QString& path)
{
    // Removes the root as it is written, so that a drive-relative C:name keeps
    // its whole name.
    qsizetype length = UncRootLength(path);
    if (length == 0 && hasDriveLetter(path))
        length = 2;
    QString rest = path.mid(length);
    TrimLeadingSeparators(rest);
    return TPath(std::move(rest));
}

TPath& TPath::changeRoot(const QString& newRoot)
{
    if (hasRoot(m_text)) {
        m_text.remove(0, root(m_text, false).size());
        if (m_text.startsWith(u':'))
            m_text.remove(0, 1);
    }
    if (!startsWithSeparator(m_text))
        m_text.prepend(u'\\');
    QString cleaned = newRoot;
    TrimTrailingSeparators(cleaned);
    if (cleaned.endsWith(u':'))
        cleaned.chop(1);
    // A drive gets its colon back; the Linux root "\" cleans to nothing and
    // leaves the path starting with "\".
    if (!cleaned.isEmpty() && !isUncPath(newRoot))
        m_text.prepend(u':');
    m_text.prepend(cleaned);
    normalizeSeparators();
    return *this;
}

// --- names ---

QString TPath::fileName(const QString& path)
{
    return LastComponent(path, true, nullptr);
}

QString TPath::fileName(const QString& path, bool withSuffix)
{
    return LastComponent(path, withSuffix, nullptr);
}

QString TPath::baseName(const QString& path)
{
    return LastComponent(path, false, nullptr);
}

std::pair<QString, QString> TPath::splitName(const QString& path)
{
    std::pair<QString, QString> result;
    result.first = LastComponent(path, false, &result.second);
    return result;
}

QString TPath::fileNameWithoutSuffix(const QString& path, TAnyStringView suffixList)
{
    if (suffixList.isEmpty())
        return fileName(path);
    QString copy = path;
    RemoveFileSuffix(copy, SuffixFilter(suffixList));
    return fileName(copy);
}

bool TPath::hasSuffix(const QString& path, QStringView list)
{
    if (list.isEmpty()) {
        // No suffix: no dot in the last component, or a dot at the very end.
        return SuffixDot(path) < 0 || path.endsWith(u'.');
    }
    if (!list.contains(u'|')) {
        const qsizetype dot = path.size() - list.size() - 1;
        return dot >= 0 && path[dot] == u'.' && path.endsWith(list, kNameCase);
    }
    const qsizetype dot = SuffixDot(path);
    const QStringView suffix = dot < 0 ? QStringView() : QStringView(path).mid(dot + 1);
    for (QStringView item : list.split(u'|')) {
        item = item.trimmed();
        if (!item.isEmpty() && item.compare(suffix, kNameCase) == 0)
            return true;
    }
    return false;
}

bool TPath::hasSuffix(const QString& path, const char* latin1List)
{
    return hasSuffix(path, QStringView(latin1List ? QString::fromLatin1(latin1List) : QString()));
}

TPath& TPath::insertBeforeSuffix(const QString& text)
{
    const qsizetype dot = SuffixDot(m_text);
    QString suffix;
    if (dot >= 0) {
        suffix = m_text.mid(dot + 1);
        m_text.truncate(dot);
    }
    if (!m_text.endsWith(text, kNameCase)) {
        const qsizetype from = m_text.size();
        m_text.append(text);
        normalizeSeparators(from);
    }
    if (!suffix.isEmpty())
        m_text.append(u'.').append(suffix);
    return *this;
}

TPath TPath::withFileName(const QString& path, const QString& name, bool keepSuffix)
{
    TPath result(path);
    result.removeLastComponent();
    result.append(name);
    if (keepSuffix) {
        QString oldSuffix;
        LastComponent(path, false, &oldSuffix);
        ChangeFileSuffix(result.m_text, TAnyStringView(oldSuffix), AllSuffixes);
        result.normalizeSeparators();
    }
    return result;
}

TPath& TPath::stripWildcardName()
{
    const QString name = fileName(m_text);
    if (name.contains(u'*') || name.contains(u'?'))
        removeLastComponent();
    return *this;
}

// --- structure ---

TPath& TPath::append(const QString& name)
{
    return append(QStringView(name));
}

TPath& TPath::append(QStringView name)
{
    if (name.isEmpty())
        return *this;
    if (IsSep(name.front()))
        name = name.mid(1);
    m_text.reserve(m_text.size() + 1 + name.size());
    if (!m_text.isEmpty() && !IsSep(m_text.back()))
        m_text.append(u'\\');
    const qsizetype from = m_text.size();
    m_text.append(name);
    normalizeSeparators(from);
    return *this;
}

TPath TPath::parentPath(const QString& path)
{
    TPath result(path);
    result.removeLastComponent();
    return result;
}

TPath& TPath::removeLastComponent()
{
    const QString input = m_text;
    TrimTrailingSeparators(m_text);
    const qsizetype cut = LastSeparator(m_text);
    if (cut >= 0) {
        m_text.truncate(cut);
        // A UNC root has no parent.
        if (isUncPath(input) && m_text.size() < UncRootLength(input))
            m_text = input;
    } else if (!hasRoot(m_text)) {
        m_text.clear();
    }
    TrimTrailingSeparators(m_text);
    // Like C:\a gives C:, \a gives the Linux root, which is its own parent.
    if (m_text.isEmpty() && HasSingleLeadingSeparator(input))
        m_text = QStringLiteral("\\");
    return *this;
}

void TPath::components(const QString& path, QString& root, QStringList& parts)
{
    const bool unc = isUncPath(path);
    parts = SplitAtSeparators(QStringView(path).mid(unc ? 2 : 0), false);
    root.clear();
    if (unc) {
        root = QStringLiteral("\\\\");
        if (!parts.isEmpty())
            root += parts.takeFirst();
        if (!parts.isEmpty())
            root += u'\\' + parts.takeFirst();
    } else if (!parts.isEmpty() && parts.front().endsWith(u':')) {
        root = parts.takeFirst();
    } else if (startsWithSeparator(path)) {
        root = QStringLiteral("\\");
    }
    if (!root.isEmpty() && !root.endsWith(u'\\'))
        root.append(u'\\');
}

TPath TPath::resolve(const QString& base, const QString& relative)
{
    if (relative.isEmpty())
        return TPath(base);
    if (hasRoot(relative))
        return TPath(relative);
    QString baseRoot;
    QStringList baseParts;
    components(base, baseRoot, baseParts);
    QStringList tail;
    for (const QString& part : SplitAtSeparators(relative, true)) {
        if (part == u"..") {
            // ".." always consumes a component of base, also after ordinary parts.
            if (baseParts.isEmpty())
                return TPath();
            baseParts.removeLast();
        } else {
            tail.append(part);
        }
    }
    baseParts += tail;
    return TPath(baseRoot + baseParts.join(u'\\'));
}

TPath& TPath::normalize()
{
    if (m_text.isEmpty())
        return *this;
    QString rootText;
    QStringList parts;
    components(m_text, rootText, parts);
    if (rootText.isEmpty() && !parts.isEmpty() && parts.front() == u".") {
        rootText = SpecialLocationPath(ESpecialLocation::CurrentFolder).text();
        if (!rootText.isEmpty() && !endsWithSeparator(rootText))
            rootText.append(u'\\');
    }
    QStringList kept;
    for (const QString& part : std::as_const(parts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    if (rootText.isEmpty() && startsWithSeparator(m_text))
        rootText = QStringLiteral("\\");
    m_text = rootText + kept.join(u'\\');
    normalizeSeparators();
    return *this;
}

TPath& TPath::makeAbsolute(const QString& base)
{
    if (!m_text.isEmpty()) {
        qsizetype begin = 0;
        qsizetype end = m_text.size();
        while (begin < end && m_text[begin] == u'"')
            ++begin;
        while (end > begin && m_text[end - 1] == u'"')
            --end;
        m_text = m_text.mid(begin, end - begin);
        if (!hasRoot(m_text)) {
            if (startsWithSeparator(m_text)) {
                changeRoot(root(base, false));
            } else {
                QString folder = base;
                TrimTrailingSeparators(folder);
                m_text = folder + u'\\' + m_text;
                normalizeSeparators();
            }
        }
        normalize();
    } else {
        *this = base.isEmpty() ? SpecialLocationPath(ESpecialLocation::CurrentFolder) : TPath(base);
    }
    return *this;
}

bool TPath::isSameOrInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    TPath inner(path);
    TPath outer(folder);
    inner.trimTrailingSeparators();
    outer.trimTrailingSeparators();
    const QString& p = inner.text();
    const QString& f = outer.text();
    if (p.compare(f, kSameFileCase) == 0)
        return true;
    return f.size() < p.size() && IsSep(p[f.size()]) && QStringView(p).left(f.size()).compare(f, kSameFileCase) == 0;
}

bool TPath::overlaps(const QString& a, const QString& b, TPath& out)
{
    TPath first(a);
    TPath second(b);
    first.trimTrailingSeparators();
    second.trimTrailingSeparators();
    if (first.text().contains(second.text(), kSameFileCase)) {
        out = TPath(b);
        return true;
    }
    if (second.text().contains(first.text(), kSameFileCase)) {
        out = TPath(a);
        return true;
    }
    out.clear();
    return false;
}

TPath TPath::commonPrefix(const QString& a, const QString& b)
{
    QString rootA, rootB;
    QStringList partsA, partsB;
    components(a, rootA, partsA);
    components(b, rootB, partsB);
    if (rootA.compare(rootB, kSameFileCase) != 0)
        return TPath();
    qsizetype shared = 0;
    while (shared < partsA.size() && shared < partsB.size()
           && partsA[shared].compare(partsB[shared], kSameFileCase) == 0)
        ++shared;
    return TPath(rootA + partsA.mid(0, shared).join(u'\\'));
}

QString TPath::folderNameAt(const QString& path, int level)
{
    if (level < 0)
        return {};
    const QList<TPath> ancestors = Ancestors(path, level + 1);
    if (ancestors.size() <= level)
        return {};
    return AncestorDisplayName(ancestors[level]);
}

QString TPath::folderNames(const QString& path, int levels, QChar separator)
{
    QString result;
    for (const TPath& ancestor : Ancestors(path, std::max(levels, 0))) {
        const QString name = AncestorDisplayName(ancestor);
        if (name.isEmpty())
            continue;
        // Outer folders go in front.
        result = result.isEmpty() ? name : name + separator + result;
    }
    return result;
}

// --- forms ---

QUrl TPath::toUrl(const QString& path)
{
    return QUrl::fromLocalFile(TPath(path).toSystemPath());
}

QString TPath::quotedForCommandLine(const QString& text)
{
    QString result = text.isEmpty() ? QStringLiteral(" ") : text;
    if (result == u"\"") {
        result = QStringLiteral("\"\"");
    } else {
        if (!result.startsWith(u'"'))
            result.prepend(u'"');
        if (!result.endsWith(u'"'))
            result.append(u'"');
    }
    result.replace(u'/', u'\\');
    return result;
}

QString TPath::rootEncoded(const QString& path)
{
    QString encoded;
    if (const qsizetype unc = UncRootLength(path)) {
        const QStringList names = SplitAtSeparators(QStringView(path).left(unc), false);
        encoded = u'{' + names.value(0) + QStringLiteral("}{") + names.value(1) + u'}';
    } else if (hasDriveLetter(path)) {
        encoded = u'{' + path.left(1) + u'}';
    } else {
        encoded = QStringLiteral("{}");
    }
    return encoded + u'\\' + stripRoot(path).text();
}

QString TPath::elided(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const qsizetype half = std::max(maxLength, 0) / 2;
    return path.left(half) + QStringLiteral("...") + path.right(half);
}

QString TPath::displayName(const QString& text)
{
    return isPathUnion(text) ? UnionDisplayText(text) : fileName(text);
}

QString TPath::hashKey(const QString& path, const QByteArray& extra)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(TPath(path).text().toUtf8());
    if (!extra.isEmpty())
        hash.addData(extra);
    return QString::fromLatin1(hash.result().toHex());
}

void TPath::writeToArchive(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeCString(toForwardSlashes().toUtf8(), "str");
}

bool TPath::readFromArchive(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    *this = TPath(QString::fromUtf8(reader.readCString(QByteArray(), "str")));
    return true;
}

QDebug operator<<(QDebug debug, const TPath& path)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << path.toForwardSlashes();
    return debug;
}

// --- unions and helpers ---

QList<TPath> SplitPathUnion(const QString& text)
{
    QList<TPath> result;
    if (text.isEmpty())
        return result;
    if (!TPath::isPathUnion(text)) {
        result.append(TPath(text));
        return result;
    }
    QStringList items;
    for (const QString& item : text.split(u'|')) {
        QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(std::move(trimmed));
    }
    if (items.isEmpty())
        return result;
    result.append(TPath(items.front()));
    const TPath folder = TPath::parentPath(items.front());
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (TPath::parentPath(items[i]).isEmpty())
            result.append(TPath(folder, items[i]));
        else
            result.append(TPath(items[i]));
    }
    return result;
}

QString BuildPathUnion(const QList<TPath>& paths, const QString& folder)
{
    if (paths.size() != 1 && paths.size() != 2)
        return {};
    QString result = paths.front();
    if (paths.size() == 2)
        result += u'|' + paths[1].text();
    if (!folder.isEmpty()) {
        for (const TPath& path : paths)
            result += u'|' + MakeRelativePath(folder, path);
    }
    return result;
}

QString JoinNameAndSuffix(const QString& name, const QString& suffix)
{
    return suffix.isEmpty() ? name : name + u'.' + suffix;
}

QString ProgramFileHash(char tag)
{
    // Few tags are in use (0, 'C', 'T'): a small sorted table.
    static std::mutex mutex;
    static std::vector<std::pair<char, QString>> table;
    const std::lock_guard lock(mutex);
    auto it = std::lower_bound(table.begin(), table.end(), tag,
                               [](const std::pair<char, QString>& entry, char key) { return entry.first < key; });
    if (it == table.end() || it->first != tag) {
        const QByteArray extra = tag != 0 ? QByteArray(1, tag) : QByteArray();
        it = table.emplace(it, tag, TPath::hashKey(TPath(ESpecialLocation::ProgramFile), extra));
    }
    return it->second;
}

namespace {

std::mutex& DialogFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

TPath& DialogFolder()
{
    static TPath folder;
    return folder;
}

} // namespace

TPath LastDialogFolder()
{
    const std::lock_guard lock(DialogFolderMutex());
    return DialogFolder();
}

void SetLastDialogFolder(const TPath& folder)
{
    const std::lock_guard lock(DialogFolderMutex());
    DialogFolder() = folder;
}

// The general preferences: a section of the settings file. The preferences
// dialogs add their keys here.
class TAutoSetting_GeneralPref final : public TAutoSetting
{
public:
    TAutoSetting_GeneralPref()
        : TAutoSetting(200, "GeneralPref", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        SetLastDialogFolder(reader.readPath(LastDialogFolder(), "lastPath"));
    }

    void write(TArchiveSerializer& writer) override { writer.writeString(LastDialogFolder().text(), "lastPath"); }
};

namespace {

// Here, beside the folder it keeps, so that every program using the folder has the group.
TAutoSetting_GeneralPref generalPrefGroup;

} // namespace

TPath PreferredDialogFolder(const QString& path)
{
    TPath last = LastDialogFolder();
    if (path.isEmpty() || (!last.isEmpty() && QFileInfo(last.toSystemPath()).isDir()))
        return last;
    return TPath(path);
}
