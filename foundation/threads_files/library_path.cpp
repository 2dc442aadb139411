#include "foundation/threads_files/library_path.h"

#include "foundation/threads_files/any_string_view.h"
#include "foundation/threads_files/path.h"
#include "foundation/threads_files/suffix_filter.h"
#include "source/shared/path_suffix.h"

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
