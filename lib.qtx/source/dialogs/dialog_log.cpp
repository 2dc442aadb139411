#include "lib.qtx/source/dialogs/dialog_log.h"

#include "foundation/logging/log_categories.h"

Q_LOGGING_CATEGORY(LogAssistant, "Log.Assistant", QtWarningMsg)

namespace {

const bool kAssistantAnnounced = RegisterLogCategoryApi(LogAssistant, false);

} // namespace
