#pragma once

// Enters the style's tool tips into the layers below: the tool-tip window
// of the application's requests and the closing of the rich tool tip. Part
// of InstallStyleHooks.

void InstallToolTipHooks();
