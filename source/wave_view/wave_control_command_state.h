#pragma once

// The editing control's command slots report their state through one
// helper: registries that connect a slot straight to an action call it
// without themselves, so the asking registry is found by the action it is
// updating right now.

class QString;
class TActionRegistry;

// The registry asking for the key's state: the one that called, else the one
// updating the key right now; null when the command is triggered.
const TActionRegistry* WaveCommandAsker(const TActionRegistry* registry, const char* key);

// Reports the state to the asking registry (checked: 0 or 1, a negative
// value for none; text may be null). True when the command is to run.
[[nodiscard]] bool WaveCommandReport(const TActionRegistry* registry, const char* key, bool enabled,
                                     int checked = -1, const QString* text = nullptr);
