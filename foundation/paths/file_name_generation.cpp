#include "foundation/paths/file_name_generation.h"

#include "foundation/numbers/number_text.h"
#include "foundation/containers/chunked_list.h"
#include "foundation/folders/directory_scanner.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path_forms.h"
#include "foundation/folders/standard_location.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/paths/path_suffix.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

TPath UsableTempFolder()
{
    const TPath folder = SpecialLocationPath(ESpecialLocation::ApplicationTempFolder);
    if (PathExists(folder, kPathFolder))
        return folder;
    return TempFolderPath();
}

QString NextNumberedFileName(const QString& path, QChar separator, QStringView marker, bool keepMarker)
{
    if (!PathExists(TPath(path), kPathFile))
        return path;
    if (separator.isNull())
        separator = u'_';

    auto [baseName, suffix] = TPath::splitName(path);
    if (!marker.isEmpty() && QStringView(baseName).endsWith(marker, Qt::CaseInsensitive))
        baseName.chop(marker.size());
    const TPath folder = TPath::parentPath(path);
    const qsizetype cut = baseName.lastIndexOf(separator);
    if (cut >= 0)
        baseName.truncate(cut);
    // A name without suffix stays without a dot here, where a trailing dot
    // would be part of the name.
    const QString dotSuffix = suffix.isEmpty() ? QString() : u'.' + suffix;

    // One wildcard as it is: a base name with ',', ';' or '|' must not be
    // split into other patterns, or numbered siblings would be missed.
    TDirectoryScanner scanner(folder.text(), QString(), false, false);
    scanner.addWildcard(baseName + separator + u'*' + dotSuffix);
    TChunkedList<QString> siblings;
    scanner.resultSink = &siblings;
    scanner.scan();

    const QRegularExpression numbered(QRegularExpression::escape(QString(separator)) + QStringLiteral("([0-9]+)")
                                          + QRegularExpression::escape(marker.toString())
                                          + QRegularExpression::escape(dotSuffix) + QStringLiteral("\\z"),
                                      QRegularExpression::CaseInsensitiveOption);
    int64_t highest = 1;
    siblings.forEach([&](const QString& sibling) {
        const QRegularExpressionMatch match = numbered.match(TPath::fileName(sibling));
        if (!match.hasMatch() || match.capturedLength(1) == 0)
            return;
        bool ok = false;
        const int64_t value = match.capturedView(1).toLongLong(&ok);
        if (ok && value < std::numeric_limits<int64_t>::max())
            highest = std::max(highest, value);
    });

    char16_t digits[kNumberTextSize];
    const qsizetype length = Int64ToString(digits, highest + 1, 2, 0);
    QString name = baseName + separator + QString::fromUtf16(digits, length);
    if (keepMarker && !marker.isEmpty())
        name += marker;
    name += dotSuffix;
    return TPath(folder.text(), name).text();
}

QString FindAncestorContaining(const QString& startFolder, const QString& relativeFolder)
{
    QString relative = relativeFolder;
    if (!relative.startsWith(u'/'))
        relative.prepend(u'/');

    QString start = startFolder;
    start.replace(u'\\', u'/');
    // The root separator of an absolute path stays (it plays the part of a
    // drive here); further separators at both ends go.
    const bool absolute = start.startsWith(u'/');
    while (start.startsWith(u'/'))
        start.remove(0, 1);
    while (start.endsWith(u'/'))
        start.chop(1);
    if (absolute && !start.isEmpty())
        start.prepend(u'/');

    const qsizetype separators = start.count(u'/');
    QString climb;
    for (qsizetype i = 0; i < separators; ++i) {
        if (QDir(start + climb + relative).exists())
            return QDir(start + climb).canonicalPath();
        climb += QStringLiteral("/..");
    }
    return {};
}

QString UniqueFileName(const QString& folder, const QString& name, const char16_t* counterMarker,
                       const SuffixFilter& filter, TFunctionView<bool(const QString& path)> accept,
                       const TNoCaseStringSet* namesInUse, bool numberedOnly)
{
    const auto inUse = [namesInUse](const QString& path) {
        return namesInUse && namesInUse->find(path) != namesInUse->end();
    };
    if (!numberedOnly) {
        const QString plain = TPath(folder, name).text();
        if (!inUse(plain) && accept(plain))
            return plain;
    }

    const QString suffix = ExtractFileSuffix(name, AllSuffixes);
    QString stem = name;
    RemoveFileSuffix(stem, filter);
    const QString marker = counterMarker ? QString::fromUtf16(counterMarker) : QString();
    if (!marker.isEmpty()) {
        const qsizetype at = stem.indexOf(marker);
        if (at > 0)
            stem.truncate(at);
    }
    // The suffix goes on directly: replacing "the suffix" of the numbered
    // stem would eat any dot inside the stem (My.Song_2 would become My.wav
    // for every counter).
    const QString dotSuffix = suffix.isEmpty() ? QString() : u'.' + suffix;
    for (int64_t counter = 2;; ++counter) {
        const QString candidate = TPath(folder, stem + marker + u'_' + QString::number(counter) + dotSuffix).text();
        if (inUse(candidate))
            continue;
        if (accept(candidate))
            return candidate;
    }
}

QString UniqueNewFileName(const QString& folder, const QString& name, const char16_t* counterMarker,
                          const SuffixFilter& filter, const TNoCaseStringSet* namesInUse, bool numberedOnly)
{
    if (!CreateDirectoryWithMessage(TPath(folder), false))
        return {};
    const auto noFileThere = [](const QString& path) { return !PathExists(TPath(path), kPathFile); };
    return UniqueFileName(folder, name, counterMarker, filter, noFileThere, namesInUse, numberedOnly);
}
