#include "foundation/settings/settings_folder.h"

#include "foundation/threads_files/path.h"

#include <QtCore/QDir>

TPath SettingsFolder()
{
    // The base-directory rules: a relative value is ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return TPath(base, QStringLiteral("Korvane Zentho"));
}
