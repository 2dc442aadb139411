#include "lib.qtx/source/documents/document_ui_hooks.h"

#include "lib.qtx/source/application/gui_application.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

TDocumentUiHooks& DocumentUiHooks()
{
    static TDocumentUiHooks hooks;
    return hooks;
}

bool ProjectsEnabled()
{
    const auto& enabled = DocumentUiHooks().projectsEnabled;
    return enabled && enabled();
}

bool TabCheckBoxesEnabled()
{
    const auto& enabled = DocumentUiHooks().tabCheckBoxesEnabled;
    return enabled && enabled();
}

bool FileNameListEnabled()
{
    const auto& enabled = DocumentUiHooks().fileNameListEnabled;
    return enabled && enabled();
}

bool ApplicationHasStarted()
{
    if (const auto& started = DocumentUiHooks().applicationStarted)
        return started();
    const TGuiApplication* application = TheGuiApplication();
    return application == nullptr || application->isRunning();
}

QIcon DocumentNamedIcon(const QString& nameAndSize)
{
    const auto& named = DocumentUiHooks().namedIcon;
    return named ? named(nameAndSize) : QIcon();
}

QIcon DocumentColorizedIcon(const QIcon& icon, const QColor& colour)
{
    if (icon.isNull() || !colour.isValid())
        return icon;
    QIcon tinted;
    for (const int size : {12, 16, 24, 32}) {
        QPixmap pixmap = icon.pixmap(size);
        if (pixmap.isNull())
            continue;
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), colour);
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}
