#include "foundation/text/string_split.h"

#include "foundation/text/view_split.h"

QStringList SplitToStrings(const char16_t* text, const char16_t* separators, bool trim, bool keepEmpty)
{
    const QList<QStringView> views = SplitToViews(text, separators, trim, keepEmpty);
    QStringList strings;
    strings.reserve(views.size());
    for (QStringView view : views)
        strings.append(view.toString());
    return strings;
}
