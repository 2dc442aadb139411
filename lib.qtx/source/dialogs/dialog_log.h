#pragma once

// The logging category of the dialog layer that the lower layers do not
// declare: "Log.Assistant" (the dialog name logged on show, for the help
// pages). Info level is off until a rule switches it on.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(LogAssistant)
