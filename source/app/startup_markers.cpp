#include "source/app/startup_markers.h"

#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/application.h"

#include <QtCore/QSettings>

namespace {

const QString kFactoryTemplates = QStringLiteral("FactoryTemplates2");
const QString kTolvexInitDone = QStringLiteral("TolvexInitDoneOnce");

QSettings* ActiveStartup()
{
    const TApplication* application = TheApplication();
    return application && application->appSettings() ? application->appSettings()->activeStartup : nullptr;
}

} // namespace

bool SetupFactoryDocTemplates(QSettings& startup)
{
    if (startup.value(kFactoryTemplates, false).toBool())
        return false;
    startup.setValue(kFactoryTemplates, true);
    return true;
}

void MarkTolvexInitDone()
{
    if (QSettings* startup = ActiveStartup())
        startup->setValue(kTolvexInitDone, true);
}

bool IsTolvexInitDone()
{
    const QSettings* startup = ActiveStartup();
    return startup && startup->value(kTolvexInitDone, false).toBool();
}
