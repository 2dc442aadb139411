#pragma once

// Hover help of menus: the help of the entry under the mouse as a rich tool
// tip beside the entry. The application calls it for mouse moves over
// menus. Main thread only.

class QMenu;
class QMouseEvent;

void ShowMenuHoverHelp(QMenu* menu, QMouseEvent* event);
