#include "foundation/paths/path_list.h"

#include "foundation/folders/file_operations.h"
#include "foundation/text/view_split.h"

namespace {

QList<QStringView> SplitTrimmedPaths(const QString& text, const char16_t* separators)
{
    return SplitToViews(reinterpret_cast<const char16_t*>(text.utf16()), separators, true, false);
}

// Step shared by single paths and unions: store the folder, or append it.
void AddFolder(QString& result, const TPath& folder, const TPathDisplayOptions& options, TPath* folderOut)
{
    if (folderOut) {
        *folderOut = folder;
        return;
    }
    result += options.tabular ? u'\t' : u' ';
    result += options.prefix;
    if (options.marked)
        result += QStringLiteral("* ");
    if (!options.tabular)
        result += u'(';
    const QString shown = folder.toNativeText();
    result += options.maxFolderLength >= 1 ? TPath::elided(shown, options.maxFolderLength) : shown;
    if (!options.tabular)
        result += u')';
}

} // namespace

QList<TPath> ToPathList(const QStringList& strings, bool existingOnly)
{
    QList<TPath> paths;
    paths.reserve(strings.size());
    for (const QString& string : strings) {
        TPath path(string);
        if (!existingOnly || PathExists(path, kPathFile))
            paths.append(std::move(path));
    }
    return paths;
}

QStringList NormalizePathList(const QStringList& strings)
{
    QStringList result;
    result.reserve(strings.size());
    for (const QString& string : strings)
        result.append(TPath(string).text());
    return result;
}

QList<QUrl> LocalFilesToUrls(const QStringList& strings)
{
    QList<QUrl> urls;
    urls.reserve(strings.size());
    for (const QString& string : strings)
        urls.append(QUrl::fromLocalFile(TPath(string).toSystemPath()));
    return urls;
}

QList<TPath> UrlsToLocalFiles(const QList<QUrl>& urls)
{
    QList<TPath> paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.append(TPath(url.toLocalFile()));
    return paths;
}

QStringList JoinFolderAndNames(const QString& folder, const QStringList& names)
{
    QStringList result;
    result.reserve(names.size());
    for (const QString& name : names)
        result.append(TPath(folder, name).toForwardSlashes());
    return result;
}

QList<TPath> ParsePathList(const QString& text)
{
    if (!text.contains(u'|') && !text.contains(u'\t'))
        return {TPath(text)};
    QList<TPath> paths;
    for (QStringView part : SplitTrimmedPaths(text, u"|\t"))
        paths.append(TPath(part));
    return paths;
}

QString JoinPathList(const QList<TPath>& paths)
{
    QString text;
    for (const TPath& path : paths) {
        if (!text.isEmpty())
            text += u'|';
        text += path.text();
    }
    return text;
}

QString PathDisplayText(const QString& text, const TPathDisplayOptions& options, TPath* folderOut)
{
    if (!text.contains(u'|')) {
        const TPath folder = TPath::parentPath(text);
        if (folder.isEmpty())
            return text;
        QString result = TPath::fileName(text, options.withSuffix);
        if (result.isEmpty())
            return text;
        AddFolder(result, folder, options, folderOut);
        return result;
    }

    const QList<QStringView> parts = SplitTrimmedPaths(text, u"|");
    if (parts.size() < 2)
        return text;
    QStringList names;
    names.reserve(parts.size());
    for (QStringView part : parts)
        names.append(TPath::fileName(part.toString(), options.withSuffix));
    QString result = names.join(QStringLiteral(" | "));
    const TPath folder = TPath::parentPath(parts.first().toString());
    if (!folder.isEmpty())
        AddFolder(result, folder, options, folderOut);
    return result;
}

QString PathDisplayText(const QString& text)
{
    return PathDisplayText(text, TPathDisplayOptions());
}

QString PathDisplayText(const QString& text, TPath* folderOut, bool withSuffix)
{
    TPathDisplayOptions options;
    options.withSuffix = withSuffix;
    return PathDisplayText(text, options, folderOut);
}
