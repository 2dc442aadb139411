#pragma once

// The logging categories of the application framework that the foundation
// does not declare. Info level is off until a rule switches it on.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(LogScripting)
Q_DECLARE_LOGGING_CATEGORY(LogShortcuts)
