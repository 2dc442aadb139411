#include "lib.qtx/source/widgets/screen_queries.h"

#include "foundation/logging/log_categories.h"
#include "foundation/text/string_list_writer.h"
#include "lib.qtx/source/application/application.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {

QList<QScreen*> Screens()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::screens()
                                                                        : QList<QScreen*>();
}

int RoundedScreenPart(int length, float factor)
{
    return int(std::lround(float(length) * factor));
}

} // namespace

QScreen* GetPrimaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

QScreen* GetScreenAt(const QPoint& globalPoint)
{
    for (QScreen* screen : Screens()) {
        if (screen->geometry().contains(globalPoint))
            return screen;
    }
    return nullptr;
}

int GetScreenCount()
{
    return std::max(1, int(Screens().size()));
}

QScreen* GetScreen(int index)
{
    const QList<QScreen*> screens = Screens();
    index = std::max(0, index);
    return index < screens.size() ? screens[index] : nullptr;
}

QRect GetScreenGeometry(int index)
{
    const QScreen* screen = GetScreen(index);
    return screen ? screen->geometry() : QRect();
}

QRect GetScreenAvailableGeometry(int index)
{
    const QScreen* screen = GetScreen(index);
    return screen ? screen->availableGeometry() : QRect();
}

int GetScreenIndex(const QScreen* screen)
{
    if (!screen)
        return -1;
    return int(Screens().indexOf(const_cast<QScreen*>(screen)));
}

int GetScreenIndexAt(const QPoint& globalPoint)
{
    return std::max(0, GetScreenIndex(GetScreenAt(globalPoint)));
}

int GetWidgetScreenIndex(const QWidget* widget)
{
    if (!widget)
        return 0;
    return GetScreenIndexAt(widget->mapToGlobal(widget->rect().center()));
}

QRect GetWidgetAvailableGeometry(const QWidget* widget)
{
    return GetScreenAvailableGeometry(GetWidgetScreenIndex(widget));
}

QRect GetVirtualDesktopGeometry()
{
    QRect united;
    for (const QScreen* screen : Screens())
        united = united.united(screen->geometry());
    return united;
}

bool HasVirtualDesktop()
{
    const QScreen* primary = GetPrimaryScreen();
    return primary && primary->virtualSiblings().size() > 1;
}

int GetTotalScreenWidth()
{
    int width = 0;
    for (int i = 0; i < GetScreenCount(); ++i)
        width += GetScreenGeometry(i).width();
    return width;
}

int GetFirstScreenWidth()
{
    return GetScreenGeometry(0).width();
}

int GetFirstScreenHeight()
{
    return GetScreenGeometry(0).height();
}

QPoint GetFirstScreenCenter()
{
    return GetScreenGeometry(0).center();
}

QRect GetDefaultWindowRect(const QWidget* widget)
{
    QRect base = GetScreenGeometry(0);
    if (widget) {
        if (const QScreen* screen = GetScreenAt(widget->mapToGlobal(widget->rect().center())))
            base = screen->geometry();
    }
    return QRect(base.x() + RoundedScreenPart(base.width(), 0.125f),
                 base.y() + RoundedScreenPart(base.height(), 0.125f), RoundedScreenPart(base.width(), 0.75f),
                 RoundedScreenPart(base.height(), 0.75f));
}

QStringList GetScreenInfoReport(const TApplication* application)
{
    const TStartupOptions defaults;
    const TStartupOptions& options = application ? application->options() : defaults;
    const bool hdpi = options.hdpi;
    const bool vhdpi = options.vhdpi;
    TStringListWriter writer(8 + 10 * GetScreenCount());
    // One stream per line: the writer keeps each write as one line.
    QDebug(&writer) << "*** SCREEN INFO ***";
    QDebug(&writer) << "Num. Screens:" << GetScreenCount();
    QDebug(&writer) << "Virtual Desktop:" << HasVirtualDesktop();
    QDebug(&writer) << "Primary Screen Index:" << 0;
    writer.lines.append(QString());
    QDebug(&writer) << "HDPI option:" << hdpi;
    QDebug(&writer) << "HDPI Var option:" << vhdpi;
    const QList<QScreen*> screens = Screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens[i];
        QDebug(&writer) << "*** SCREEN #" << int(i + 1);
        QDebug(&writer) << "Name" << screen->name();
        QDebug(&writer) << "Physical Size" << screen->physicalSize() << "mm";
        QDebug(&writer) << "Refresh Rate" << screen->refreshRate();
        QDebug(&writer) << "Pixel Ratio" << screen->devicePixelRatio();
        QDebug(&writer) << "Logical DPI" << screen->logicalDotsPerInch();
        QDebug(&writer) << "Physical DPI" << screen->physicalDotsPerInch();
        QDebug(&writer) << "Geometry" << screen->geometry();
        QDebug(&writer) << "Avail geometry" << screen->availableGeometry();
        QDebug(&writer) << "Virtual desktop including it" << screen->availableVirtualGeometry();
    }
    // The stream leaves a blank after the last item of each line.
    for (QString& line : writer.lines) {
        if (line.endsWith(u' '))
            line.chop(1);
    }
    return writer.lines;
}

void LogScreenInfo(const TApplication* application)
{
    if (!LogSystemInfo().isInfoEnabled())
        return;
    for (const QString& line : GetScreenInfoReport(application))
        qCInfo(LogSystemInfo).noquote() << line;
}
