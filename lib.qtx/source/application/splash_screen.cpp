// The splash screen of a regular run: shown as the start-up's first visible
// step, closed once the main window's start-up procedure shows its windows
// or when the application loses activation. A finish that comes before the
// showing closes it right after it was shown.

#include "lib.qtx/source/application/gui_application.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QSplashScreen>

namespace {

const QString kStartupScreenKey = QStringLiteral("StartupScreen");

// The picture when the named images hold none under the splash name: the
// product's name and version on a plain ground.
QPixmap DrawnSplashPicture(const TStartupOptions& options)
{
    QPixmap picture(560, 300);
    QPainter painter(&picture);
    QLinearGradient ground(0, 0, 0, picture.height());
    ground.setColorAt(0.0, QColor(0x2a, 0x2d, 0x34));
    ground.setColorAt(1.0, QColor(0x14, 0x16, 0x1a));
    painter.fillRect(picture.rect(), ground);
    painter.setPen(QColor(0xe8, 0xe8, 0xe8));
    QFont title = painter.font();
    title.setPointSize(26);
    title.setBold(true);
    painter.setFont(title);
    const QString name = options.productAndEdition.isEmpty() ? options.applicationName : options.productAndEdition;
    painter.drawText(picture.rect().adjusted(32, 0, -32, -60), Qt::AlignLeft | Qt::AlignBottom, name);
    QFont small = painter.font();
    small.setPointSize(10);
    small.setBold(false);
    painter.setFont(small);
    painter.setPen(QColor(0xa0, 0xa4, 0xac));
    painter.drawText(picture.rect().adjusted(32, 0, -32, -32), Qt::AlignLeft | Qt::AlignBottom,
                     options.fullVersionText);
    return picture;
}

} // namespace

void TGuiApplication::maybeSplahScreen()
{
    if (!IsRegularRun() || !isSplashScreenEnabled())
        return;
    const auto& named = GuiHooks().namedIconPixmap;
    QPixmap picture = named ? named(options().splashImage) : QPixmap();
    if (picture.isNull())
        picture = DrawnSplashPicture(options());
    auto* splash = new QSplashScreen(QGuiApplication::primaryScreen(), picture);
    m_splashScreen = splash;
    // Never the parent of a dialog.
    splash->setProperty("_cm_IgnorePickingGoodModalParent", true);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    PumpEventLoop("void __cdecl TGuiApplication::maybeSplahScreen(void)", 1, QEventLoop::ExcludeUserInputEvents);
    qCInfo(LogStartup) << "Show Splash Screen";
    m_splashShown = true;
    if (m_splashFinishRequested)
        finishSplashScreen();
}

void TGuiApplication::finishSplashScreen()
{
    if (!m_splashShown) {
        m_splashFinishRequested = true;
        return;
    }
    QSplashScreen* splash = m_splashScreen.data();
    if (!splash)
        return;
    qCInfo(LogStartup) << "Finish Splash Screen";
    splash->close();
    m_splashScreen.clear();
}

bool TGuiApplication::isSplashScreenEnabled() const
{
    return startupValue(kStartupScreenKey, true).toBool();
}

void TGuiApplication::setSplashScreenEnabled(bool enabled)
{
    setStartupValue(kStartupScreenKey, enabled, false);
}
