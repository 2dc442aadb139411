#include "lib.qtx/source/application/framework_log_categories.h"

#include "foundation/logging/log_categories.h"

Q_LOGGING_CATEGORY(LogScripting, "Log.Scripting", QtWarningMsg)
Q_LOGGING_CATEGORY(LogShortcuts, "Log.Shortcuts", QtWarningMsg)

namespace {

const bool kScriptingAnnounced = RegisterLogCategoryApi(LogScripting, false);
const bool kShortcutsAnnounced = RegisterLogCategoryApi(LogShortcuts, false);

} // namespace
