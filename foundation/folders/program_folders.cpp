#include "foundation/folders/program_folders.h"

#include "foundation/folders/file_operations.h"

#include <QtCore/QSettings>
#include <QtCore/QVariant>

namespace {

// The registry's buffers: longer values are cut there.
constexpr qsizetype kMaxWideValue = 998;
constexpr qsizetype kMaxNarrowValue = 998;

const char kCurrentVersionKey[] = "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion";
const char kVendorKey[] = "HKEY_LOCAL_MACHINE/SOFTWARE/Rudireru Systems";
// How the INI file names a key's default value.
const char kDefaultValueName[] = "(Default)";

// Only a single text counts, as only REG_SZ values do in the registry; a
// list (a value with commas in the INI form) does not.
QString ReadRegistryText(const char* key, const char* valueName, qsizetype maxLength, bool* found)
{
    *found = false;
    QSettings registry(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Korvane Zentho"),
                       QStringLiteral("registry"));
    const QString name = QString::fromUtf8(key) + u'/' + QString::fromUtf8(valueName ? valueName : kDefaultValueName);
    const QVariant value = registry.value(name);
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return QString();
    *found = true;
    return value.toString().left(maxLength);
}

} // namespace

QString ReadCurrentVersionString(const char* valueName, bool* found)
{
    bool dummy = false;
    return ReadRegistryText(kCurrentVersionKey, valueName, kMaxWideValue, found ? found : &dummy);
}

QByteArray ReadVendorSharedPath(bool* found)
{
    bool dummy = false;
    return ReadRegistryText(kVendorKey, "SharedPath", kMaxNarrowValue, found ? found : &dummy).toLocal8Bit();
}

TPath ProgramFilesFolder()
{
    bool found = false;
    const QString folder = ReadCurrentVersionString("ProgramFilesDir", &found);
    if (found && !folder.isEmpty() && PathExists(TPath(folder), kPathFolder))
        return TPath(folder);
    return TPath(QStringLiteral("/opt"));
}

TPath CommonFilesFolder()
{
    bool found = false;
    const QString folder = ReadCurrentVersionString("CommonFilesDir", &found);
    if (found)
        return TPath(folder);
    return TPath(QStringLiteral("/usr/local/lib"));
}
