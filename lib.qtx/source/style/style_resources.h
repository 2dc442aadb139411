#pragma once

// Registers the style's compiled-in artwork (icons, cursors, style images,
// splash images and the shipped palette files); safe to call more than once.
void InitStyleResources();
