#pragma once

// The tag the rainbow image files enter on the thread's task scopes while
// they update the controls that show them, so that the updates they cause
// do not start another one.

struct kNowUpdatingRainbowControls_tag
{
};
const void* NowUpdatingRainbowControlsScopeKey();
