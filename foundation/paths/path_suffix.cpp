#include "foundation/paths/path_suffix.h"

#include "foundation/paths/path.h"

namespace {

struct TSuffixPosition
{
    qsizetype separator = -1; // last "\" or "/"
    qsizetype dot = -1;       // last "."

    bool hasSuffix() const noexcept { return dot >= 0 && separator < dot; }
    // A dot that starts the file name (".wav", "dir\.config") names the
    // file and is never cut off.
    bool removable() const noexcept { return hasSuffix() && dot > separator + 1; }
};

TSuffixPosition FindSuffixPosition(QStringView path) noexcept
{
    TSuffixPosition position;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'.' && position.dot < 0)
            position.dot = i;
        else if (c == u'\\' || c == u'/') {
            position.separator = i;
            break;
        }
    }
    return position;
}

} // namespace

QString ExtractFileSuffix(QStringView path, const SuffixFilter& filter)
{
    const TSuffixPosition position = FindSuffixPosition(path);
    if (!position.hasSuffix())
        return {};
    const QStringView suffix = path.sliced(position.dot + 1);
    if (filter.mode() == SuffixFilter::ModeList && !filter.acceptsAll() && !filter.matches(suffix))
        return {};
    return suffix.toString();
}

QString& RemoveFileSuffix(QString& path, const SuffixFilter& filter)
{
    if (filter.mode() == SuffixFilter::ModeNone)
        return path;
    const TSuffixPosition position = FindSuffixPosition(path);
    if (!position.removable())
        return path;
    if (filter.acceptsAll() || filter.matches(QStringView(path).sliced(position.dot + 1)))
        path.truncate(position.dot);
    return path;
}

QString& ChangeFileSuffix(QString& path, TAnyStringView newSuffix, const SuffixFilter& filter)
{
    if (path.isEmpty())
        return path;
    if (newSuffix.isEmpty())
        return RemoveFileSuffix(path, filter);

    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'.')
        --end;
    path.truncate(end);

    const QString suffix = newSuffix.toString();
    if (filter.mode() != SuffixFilter::ModeNone) {
        // One suffix goes: the new one itself (in any letter case), else the
        // one the caller's filter accepts. Never both, so that song.v2.wav
        // keeps its ".v2".
        const qsizetype before = path.size();
        RemoveFileSuffix(path, SuffixFilter(TAnyStringView(suffix)));
        if (path.size() == before)
            RemoveFileSuffix(path, filter);
    }
    if (!path.endsWith(u'.'))
        path.append(u'.');
    path.append(suffix);
    return path;
}

TPath ToNativePathString(const QString& path)
{
    return TPath(path);
}
