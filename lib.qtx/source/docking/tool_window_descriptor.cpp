#include "lib.qtx/source/docking/tool_window_descriptor.h"

namespace {

const QChar kToolWindowCaptionEnd(0x00A0);

QString ToolWindowPlainTitle(QString title)
{
    for (const char* tag : {"<color1>", "</color1>", "<color2>", "</color2>"})
        title.remove(QLatin1String(tag));
    return title;
}

} // namespace

TToolWindowDescriptor::TToolWindowDescriptor(const TContent& content, const QString& title, const QIcon& icon,
                                             int flags)
    : content(content)
    , icon(icon)
    , flags(flags)
{
    if (title.contains(QLatin1String("<color1>"))) {
        description = title;
        caption = ToolWindowPlainTitle(title) + kToolWindowCaptionEnd;
    } else {
        caption = title + kToolWindowCaptionEnd;
        description = caption;
    }
}
