#include "foundation/paths/path_forms.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/folders/standard_location.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/paths/path_suffix.h"

namespace {

// Windows refuses longer paths without the prefix (MAX_PATH 260 less room
// for an 8.3 name and the NUL).
constexpr qsizetype kLongestShortPath = 247;

} // namespace

TPath ToLongPath(const QString& path)
{
    static const QString prefix = QStringLiteral("\\\\?\\");
    if (path.size() <= kLongestShortPath || path.startsWith(prefix, Qt::CaseSensitive))
        return TPath(path);
    if (path.startsWith(QStringLiteral("\\\\"))) {
        qsizetype start = 0;
        while (start < path.size() && path[start] == u'\\')
            ++start;
        return TPath(prefix + QStringLiteral("UNC\\") + path.mid(start));
    }
    return TPath(prefix + path);
}

TPath& BackupFileName(TPath& path, const char* latin1Suffix)
{
    if (!latin1Suffix || !*latin1Suffix || QLatin1StringView(latin1Suffix) == QLatin1StringView("~")) {
        path = TPath(path.text() + QStringLiteral(".bak"));
        return path;
    }
    QString text = path.text();
    const QString suffix = QString::fromLatin1(latin1Suffix);
    ChangeFileSuffix(text, suffix, AllSuffixes);
    path = TPath(std::move(text));
    return path;
}

TPath Lib64Path(const char16_t* name)
{
    return TPath(QStringLiteral("lib64"), name);
}

TPath& MakeRelative(TPath& path, const QString& baseFolder)
{
    path = TPath(MakeRelativePath(baseFolder, path.text()));
    return path;
}

TPath AbsoluteFromProgramFolder(QStringView path)
{
    const QString text = path.toString();
    if (TPath::hasRoot(text))
        return TPath(text);
    return TPath(ProgramFolderPath().text(), path);
}

TPath ProgramFilePath()
{
    return SpecialLocationPath(ESpecialLocation::ProgramFile);
}

TPath CurrentFolderPath()
{
    return SpecialLocationPath(ESpecialLocation::CurrentFolder);
}

TPath ProgramFolderPath()
{
    return SpecialLocationPath(ESpecialLocation::ProgramFolder);
}

TPath TempFolderPath()
{
    TPath folder = SpecialLocationPath(ESpecialLocation::SystemTempFolder);
    if (folder.isEmpty())
        folder = CurrentFolderPath();
    return folder;
}
