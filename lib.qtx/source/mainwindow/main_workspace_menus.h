#pragma once

// The main workspace's services to the views: the menu for inserting a
// marker that the audio-file and montage scenes pop up on their marker
// areas, and the shortcut hint line of the ribbon that mouse tools fill
// with the keys that modify the current drag. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QString>

#include <functional>

class QLabel;
class TMenu;
class QWidget;

// The marker insertion menu, executed modally at the point and deleted
// afterwards; both document kinds (0 audio file, 1 montage) get the same
// entries. Nothing without a main workspace.
void ShowMarkerInsertMenu(QPoint globalPos, int documentKind);
// Its entries: the main workspace's actions of the marker commands with
// separators between the groups; the caller owns the menu.
TMenu* CreateMarkerInsertMenu(QWidget* parent);

// Nothing while the application's setting "canShowShortcutHintBar" is off;
// otherwise the ribbon's hint line shows the text, hidden when it is empty.
void ShowShortcutHint(const QString& text);
// Empties and hides the hint line whatever the setting says.
void ClearShortcutHint();
// The ribbon's hint line; null without a main workspace or ribbon.
QLabel* ShortcutHintLabel();
// The application installs its setting; without it the hints show.
void SetShortcutHintSettingQuery(std::function<bool()> query);
