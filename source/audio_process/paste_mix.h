#pragma once

// The paste mix's remembered values (settings group "AudioProcessMisc"):
// the gain of each side and whether its phase is inverted. The paste-mix
// command shows them in its dialog and stores the dialog's values back
// before mixing. Main thread.

struct TPasteMixSettings
{
    float mixClipboardGain = 1.0f; // linear
    float mixDestGain = 1.0f;      // linear
    bool invertClipboard = false;
    bool invertDest = false;
};
TPasteMixSettings& PasteMixSettings();

// The gains the mixer takes: an inverted side gets its gain negated.
struct TPasteMixGains
{
    float clipboard = 1.0f;
    float destination = 1.0f;
};
TPasteMixGains PasteMixSignedGains(const TPasteMixSettings& settings);
