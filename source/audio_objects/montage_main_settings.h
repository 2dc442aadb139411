#pragma once

// The settings group "AudioMontageMain", as far as the audio objects need
// it: "markersFollowPlayback" (false by default), whether an audio object
// reports the marker that playback crosses. The montage's and the audio
// file's follow-playback commands toggle it. Main thread.

class TArchiveDeserializer;
class TArchiveSerializer;

bool MarkersFollowPlayback();
// Marks the group modified, so that it is written back with the settings.
void SetMarkersFollowPlayback(bool on);

// The group's section; a missing key keeps the current value.
void ReadMontageMainSettings(TArchiveDeserializer& reader);
void WriteMontageMainSettings(TArchiveSerializer& writer);

// Crossed markers are reported only while the option is on; the program
// installs it at start (before, every crossing is reported).
void InstallMarkersFollowPlaybackQuery();
