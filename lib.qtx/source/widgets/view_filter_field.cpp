#include "lib.qtx/source/widgets/view_filter_field.h"

#include "lib.qtx/source/dialogs/item_views/view_helper.h"
#include "lib.qtx/source/widgets/line_edit.h"

void SetViewFilterField(TViewHelper* helper, TLineEdit* field)
{
    if (!helper)
        return;
    if (field)
        field->setOverrideReturn(true);
    helper->setFilterField(field);
}
