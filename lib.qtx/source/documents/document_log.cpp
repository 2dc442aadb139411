#include "lib.qtx/source/documents/document_log.h"

#include "foundation/logging/log_categories.h"

Q_LOGGING_CATEGORY(LogDocManager, "Log.DocManager", QtWarningMsg)
Q_LOGGING_CATEGORY(BenchDocActivation, "Bench.DocActivation", QtWarningMsg)
Q_LOGGING_CATEGORY(LogProject, "Log.Project", QtWarningMsg)

namespace {

const bool kDocManagerAnnounced = RegisterLogCategoryApi(LogDocManager, false);
const bool kDocActivationAnnounced = RegisterLogCategoryApi(BenchDocActivation, true);
const bool kProjectAnnounced = RegisterLogCategoryApi(LogProject, false);

} // namespace
