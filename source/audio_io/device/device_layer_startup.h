#pragma once

// Bringing the device layer up and down. StartDeviceLayer runs once, from
// the device mediator's start-up once the main window stands: it makes the
// device system (and with it the facade), creates the device manager and,
// on a first run, sets up a default audio connections configuration on the
// default device. EndDeviceLayer runs in the application's shut-down.
// Main thread.

// Nothing in a test run (IsRegularRun false).
void StartDeviceLayer();
// Suspends the playback queue when it streams, releases devices, device
// manager and library, deletes the system and ends the output stream.
void EndDeviceLayer();

// The application's periodic tick, while a facade exists: the real-time
// processor's outbound events (emergency stops, retired objects) and the
// device library's queued messages are handled on the main thread.
void DeviceLayerTick();
