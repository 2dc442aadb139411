#include "foundation/threads_files/string_split.h"

#include "foundation/threads_files/view_split.h"

QStringList SplitToStrings(const char16_t* text, const char16_t* separators, bool trim, bool keepEmpty)
{
    const QList<QStringView> views = SplitToViews(text, separators, trim, keepEmpty);
    QStringList strings;
    strings.reserve(views.size());
    for (QStringView view : views)
        strings.append(view.toString());
    return strings;
}
