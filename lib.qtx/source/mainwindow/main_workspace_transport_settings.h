#pragma once

// The settings group "Transport": the display switches of the playback
// range, its anchor and the roll times in the audio views, and whether the
// transport bar shows its extension. The main workspace's transport
// commands toggle them. Main thread only.

struct TTransportSettings
{
    bool showPlaybackRange = true;
    bool showPlaybackAnchor = true;
    bool showPlaybackRollTimes = true;
    bool showTransportExtension = false;
};

TTransportSettings& TransportSettings();
// Marks the group to be written at exit.
void TransportSettingsChanged();
