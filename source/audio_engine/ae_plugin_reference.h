#pragma once

// Making queue elements from their descriptors.

#include "source/audio_engine/plugin_descriptor.h"

class TPluginReference;

// The element of a descriptor: hosted plug-ins (kinds 5 and 7 with a module
// path) through the hosted-element factory, built-in elements through the
// creation function of their descriptor. Null when it cannot be made; a
// failure of a hosted plug-in is reported. Never throws.
TPluginReference* CreateQueueElement(const TPluginDescriptorHandle& descriptor, const TElementConstruction& construction);

// The maker of hosted plug-in elements; without one the engine builds its
// TVstAudioQueueElement over plug-in hosting's instances.
void SetHostedElementFactory(TQueueElementFactory factory);
