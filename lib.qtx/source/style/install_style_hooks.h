#pragma once

// Enters the style layer into the hooks of the layers below: the scheme
// switch and its refresh, scheme colours, named icons and style images, and
// the installation of the application style. The start-up calls it once,
// before the application object exists.

void InstallStyleHooks();
