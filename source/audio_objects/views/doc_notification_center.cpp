#include "source/audio_objects/views/doc_notification_center.h"

#include "lib.qtx/source/actions/action_registry.h"

void RefreshScrollActions()
{
    if (TActionRegistry* registry = MainWindowRegistry())
        registry->updateActions(
            {"ActScrollToStart", "ActScrollToEnd", "ActScrollToSelectionStart", "ActScrollToSelectionEnd"});
}
