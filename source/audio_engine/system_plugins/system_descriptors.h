#pragma once

// The descriptors of the system elements: made once, shared by every queue
// that uses them, each carrying the factory that builds its element. The
// built-in plug-in registry of the editor side lists the same handles.
// Main thread for registration; any thread may look a made descriptor up.

#include "source/audio_engine/plugin_descriptor.h"

inline constexpr const char* kNilOutputName = "Sys: Nil Output";
inline constexpr const char* kAudioSkipperName = "Sys: Audio Skipper";
inline constexpr const char* kMasterVolumeName = "Master Section Volume";

// The descriptor of a system element by name (the names of the engine's
// own elements are made on first use); null for a name that has none.
TPluginDescriptorHandle SystemDescriptor(const char* name);
// Adds a descriptor, or replaces the one of the same name.
void RegisterSystemDescriptor(const TPluginDescriptorHandle& descriptor);
