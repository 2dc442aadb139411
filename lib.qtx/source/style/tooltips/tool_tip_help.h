#pragma once

// What the tool tips ask of the help assistant and the What's This popup,
// in one place. Main thread only.

#include <QtCore/QString>

// The tool-tip latency setting (ms); below 1 the program shows no tool tips.
int ToolTipLatencySetting();
// Closes the What's This popup before a tool tip shows.
void HideWhatsThisForToolTip();
// The tool tip with the help text merged in (a "Tell me more" link after
// that many line breaks when the help is long).
QString MergeHelpIntoToolTip(const QString& toolTip, const QString& help, int lineBreaks);
