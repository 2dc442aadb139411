#pragma once

// The ribbon asks the style, the widgets and the application through hooks
// of its own; the program fills those whose answers exist in the tree.
// Main thread, once at start.
void InstallRibbonServices();
