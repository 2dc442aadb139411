#include "foundation/paths/unique_path_search.h"

#include "foundation/paths/path.h"

TPath UniquePathSearch(const QString& folder, const QString& name, const std::function<bool(const TPath&)>& accepts)
{
    TPath path(folder, name);
    if (accepts(path))
        return path;
    // The suffix starts at the last dot; a dot in the first place starts a name.
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype cut = dot > 0 ? dot : name.size();
    for (int counter = 2;; ++counter) {
        path = TPath(folder, name.left(cut) + u'_' + QString::number(counter) + name.mid(cut));
        if (accepts(path))
            return path;
    }
}
