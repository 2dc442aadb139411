#pragma once

// TPath: a file or folder name held as text with the backslash as its only
// separator, and the text operations on paths.
//
// Forms of a path on this platform:
// - The text of a TPath keeps backslashes, drive roots (C:\) and UNC roots
//   (\\server\share), so that stored paths and hash keys stay as they are.
//   A text that starts with one separator (a Linux absolute path, "/home"
//   kept as "\home") has the root "\".
// - toSystemPath() gives the text with "/": every system call gets that form.
// - toNativeText() is the form for logs and for messages to the user: "/"
//   separators, except that a path with a drive or server root keeps its
//   backslashes, since it names a Windows location ("C:\Music").
//
// Letter case:
// - Decisions whether two paths name the same file or folder are
//   case-sensitive here (kSameFileCase): isSameOrInside, overlaps,
//   commonPrefix, MakeRelativePath, the walk of folderNameAt/folderNames,
//   operator==.
// - Suffix tests and name building ignore case as users expect (kNameCase):
//   hasSuffix, insertBeforeSuffix, the suffix filters.
//
// Only PreferredDialogFolder and the special locations ask the file system;
// everything else works on its arguments alone and may run on any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <utility>

class QDebug;
class QUrl;
class TAnyStringView;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;
enum class ESpecialLocation : int;

inline constexpr Qt::CaseSensitivity kSameFileCase = Qt::CaseSensitive;
inline constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;

class TPath
{
public:
    TPath() = default;
    // Every constructor turns "/" into "\".
    TPath(const QString& text);
    TPath(QString&& text);
    TPath(const QChar* text); // NUL-terminated; null gives an empty path
    TPath(QStringView text);
    // A folder joined with one or two names (append).
    TPath(const QString& folder, const char* latin1Name);
    TPath(const QString& folder, const char16_t* name); // a null name adds nothing
    TPath(const QString& folder, QStringView name);
    TPath(const QString& folder, const QString& name);
    TPath(const QString& folder, const QString& name1, const QString& name2);
    explicit TPath(ESpecialLocation location);
    TPath(ESpecialLocation location, const char16_t* name);
    // No TPath text ever holds a slash, so copies need no second pass.
    TPath(const TPath&) = default;
    TPath(TPath&&) noexcept = default;
    TPath& operator=(const TPath&) = default;
    TPath& operator=(TPath&&) noexcept = default;

    static TPath fromUrl(const QUrl& url);

    const QString& text() const noexcept { return m_text; }
    operator const QString&() const noexcept { return m_text; }
    bool isEmpty() const noexcept { return m_text.isEmpty(); }
    qsizetype size() const noexcept { return m_text.size(); }
    void clear() { m_text.clear(); }

    // The text with "/" separators, for system calls.
    QString toSystemPath() const;
    // The form logs and messages show (see above).
    QString toNativeText() const;
    static QString nativeText(const QString& path);
    // The text with "/" separators: for archives and debug output.
    QString toForwardSlashes() const;

    // Exact text comparison (kSameFileCase).
    friend bool operator==(const TPath& a, const TPath& b) noexcept { return a.m_text == b.m_text; }
    friend bool operator==(const TPath& a, const QString& b) noexcept { return a.m_text == b; }
    friend bool operator<(const TPath& a, const TPath& b) noexcept { return a.m_text < b.m_text; }

    // --- separators ---
    static bool isSeparator(QChar c) noexcept { return c == u'\\' || c == u'/'; }
    static bool startsWithSeparator(const QString& path);
    static bool endsWithSeparator(const QString& path);
    TPath& toNativeSeparators();
    TPath& ensureLeadingSeparator();
    TPath& ensureTrailingSeparator(); // an empty path becomes "\"
    TPath withTrailingSeparator() const; // empty stays empty
    TPath& trimLeadingSeparators();
    TPath& trimTrailingSeparators();

    // --- roots ---
    static bool isUncPath(const QString& path); // two backslashes; two slashes do not count
    static bool hasDriveLetter(const QString& path);
    static bool hasRoot(const QString& path);
    // Without separator: C, \\server\share or \; with separator: C:\,
    // \\server\share\ or \. Empty without a root.
    static QString root(const QString& path, bool withSeparator);
    static TPath stripRoot(const QString& path);
    TPath& changeRoot(const QString& newRoot);

    // --- names ---
    static QString fileName(const QString& path);
    static QString fileName(const QString& path, bool withSuffix);
    static QString baseName(const QString& path);
    // The base name and the suffix (without the dot).
    static std::pair<QString, QString> splitName(const QString& path);
    // The file name with a suffix of the "|"-separated list removed; with an
    // empty list the whole file name.
    static QString fileNameWithoutSuffix(const QString& path, TAnyStringView suffixList);
    // An empty list asks whether the path has no suffix; one item may be a
    // double suffix (tar.gz); several items "wav|aiff" are compared with the
    // last suffix only.
    static bool hasSuffix(const QString& path, QStringView list);
    static bool hasSuffix(const QString& path, const char* latin1List);
    TPath& insertBeforeSuffix(const QString& text);
    static TPath withFileName(const QString& path, const QString& name, bool keepSuffix);
    TPath& stripWildcardName();

    // --- structure ---
    TPath& append(const QString& name);
    TPath& append(QStringView name);
    static TPath parentPath(const QString& path);
    TPath& removeLastComponent();
    // The root (ending with "\" when not empty) and the non-empty components.
    static void components(const QString& path, QString& root, QStringList& parts);
    // Empty when ".." climbs above the root of base.
    static TPath resolve(const QString& base, const QString& relative);
    // Removes "." and ".." components; a leading "." starts from the current folder.
    TPath& normalize();
    // For names read from cue sheets: quotes removed, made absolute against base.
    TPath& makeAbsolute(const QString& base);
    static bool isSameOrInside(const QString& path, const QString& folder);
    // Substring test of the two texts; out receives the contained one.
    static bool overlaps(const QString& a, const QString& b, TPath& out);
    static TPath commonPrefix(const QString& a, const QString& b);
    // Level 0 is the path's own name, 1 its folder and so on, made valid as
    // file names; a drive gives no name.
    static QString folderNameAt(const QString& path, int level);
    static QString folderNames(const QString& path, int levels, QChar separator);

    // --- forms ---
    static QUrl toUrl(const QString& path);
    static QString quotedForCommandLine(const QString& text);
    static QString rootEncoded(const QString& path); // C:\a\b gives {C}\a\b
    static QString elided(const QString& path, int maxLength);
    static QString displayName(const QString& text);
    // Lower-case hexadecimal MD5 of the UTF-8 path followed by extra.
    static QString hashKey(const QString& path, const QByteArray& extra = {});
    static bool isPathUnion(const QString& text) { return text.contains(u'|'); }

    // A section under key holding "str": the UTF-8 text with "/" separators.
    void writeToArchive(TArchiveSerializer& writer, TArchiveKey key) const;
    // False, with the path unchanged, when the section is missing; a section
    // without "str" gives an empty path.
    bool readFromArchive(TArchiveDeserializer& reader, TArchiveKey key);

private:
    void normalizeSeparators(qsizetype from = 0);

    QString m_text;
};

inline size_t qHash(const TPath& path, size_t seed = 0) noexcept
{
    return qHash(path.text(), seed);
}

QDebug operator<<(QDebug debug, const TPath& path);

// Path unions: "C:\x\L.wav|R.wav". A later item without a folder lies in the
// first item's folder.
QList<TPath> SplitPathUnion(const QString& text);
// One or two paths joined with "|", followed by the same paths relative to
// folder when it is given; other counts give an empty text.
QString BuildPathUnion(const QList<TPath>& paths, const QString& folder);

QString JoinNameAndSuffix(const QString& name, const QString& suffix);

// hashKey of the program file, with the tag byte as extra unless it is 0;
// computed once per tag. Any thread.
QString ProgramFileHash(char tag);

// The folder last used in a file dialog when it exists or when path is empty;
// otherwise path.
TPath PreferredDialogFolder(const QString& path);
// The remembered folder of the file dialogs, kept by the general preferences.
TPath LastDialogFolder();
void SetLastDialogFolder(const TPath& folder);
