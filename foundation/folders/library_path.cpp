#include "foundation/folders/library_path.h"

#include "foundation/text/any_string_view.h"
#include "foundation/paths/path.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/paths/path_suffix.h"

namespace {

// Names written for other platforms (Flac.dll) resolve to the same library.
const SuffixFilter& LibrarySuffixes()
{
    static const SuffixFilter filter(TAnyStringView("dll|dylib|so"));
    return filter;
}

} // namespace

QString SystemFolderPath(TAnyStringView name)
{
    return QStringLiteral("System/") + name.toString();
}

TPath LibraryFilePath(TAnyStringView name, bool inLib64)
{
    QString file = name.toString();
    ChangeFileSuffix(file, TAnyStringView("so"), LibrarySuffixes());
    TPath path(std::move(file));
    if (inLib64)
        return TPath(QStringLiteral("lib64"), path.text());
    return path;
}

QString LibraryFilePattern()
{
    return QStringLiteral("*.so");
}
