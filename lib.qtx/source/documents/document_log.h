#pragma once

// The logging categories of the document framework. Info level is off
// until a rule switches it on.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(LogDocManager)
Q_DECLARE_LOGGING_CATEGORY(BenchDocActivation)
Q_DECLARE_LOGGING_CATEGORY(LogProject)
