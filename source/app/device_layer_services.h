#pragma once

// The device layer joins the program: the application answers what the
// device layer asks of it, and the application's services reach the
// device layer, the mediator and the playback engine. Main thread.

class TKorvaneApplication;

// Before the application's start-up steps that use the device layer.
void InstallDeviceLayerServices(TKorvaneApplication& application);
// Once the main window stands, in a regular run: the device layer starts,
// the playback queue is built and the mediator connects to it and the device.
void StartDeviceLayerConnections();
// In the application's shut-down; the services stay installed but find
// no device layer afterwards.
void EndDeviceLayerServices();
