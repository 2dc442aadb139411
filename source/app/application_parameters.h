#pragma once

// The application-wide parameters that remote devices and key or MIDI
// shortcuts drive in the context "Global", and the process-wide studio EQ
// mode. The application object answers for them (TKorvaneApplication's
// setParameterValue, triggerParameter and parameterValue). Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>

// Off at start; lasts for the process.
bool& StudioEqMode();
// The remote devices get the parameters "EQ1_ON" to "EQ4_ON" of the
// context "StudioEqContext".
void RefreshStudioEqContext();
// The four parameters RefreshStudioEqContext refreshes.
QList<QByteArray> StudioEqParameterNames();
