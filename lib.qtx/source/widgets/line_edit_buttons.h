#pragma once

// The small pieces that the program's edit controls share around
// TLineEditButton: the button's global rectangle, folder tags (a coloured
// label standing for a favourite folder) and their registry, folder texts,
// and the rotated drop-down arrow. The button's colours and icon recolouring
// come from the style layer, which installs TLineEditButtonLook at start;
// without it the palette stands in. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <functional>
#include <utility>

class QWidget;
class TLineEdit;
class TLineEditButton;
struct TFolderTagInfo;

// The edit-border colours a button draws with.
enum class EEditBorder : int { Normal, Hover, Disabled };

struct TLineEditButtonLook
{
    // The scheme's "Edit Border", "Edit Border Hover", "Edit Border Disabled";
    // an invalid colour.
    std::function<QColor(EEditBorder)> editBorderColor;
    // Whether the dark colour scheme is current; false.
    std::function<bool()> darkColorScheme;
    // The icon recoloured for the widget; the icon as it is.
    std::function<QIcon(const QIcon& icon, const QWidget* widget, int variant)> themeAwareIcon;
    // Whether the icon keeps its colours; false.
    std::function<bool(const QIcon& icon)> fixedColorIcon;
};
TLineEditButtonLook& LineEditButtonLook();

// The button's rectangle in global coordinates, top and bottom those of its
// line edit.
QRect LineEditButtonGlobalRect(const TLineEditButton* button);

// Makes the button show the tag named key.
void SetFolderTagButton(TLineEditButton* button, const QString& key, const QString& name);
// Puts a folder into the line edit: a separator is appended unless the text
// ends with one; the cursor goes to the end.
void SetFolderText(TLineEdit* lineEdit, const QString& text);

// Border and fill of a tag colour index 1 to 6 in the current scheme; both
// invalid for any other index.
std::pair<QColor, QColor> FolderTagColors(int colorIndex);

// The registry of folder tags the line edits show, by key.
void RegisterFolderTag(const TFolderTagInfo& record);
void UnregisterFolderTag(const QByteArray& key);
// An empty record for a key that is not registered.
TFolderTagInfo FolderTagRecord(const QByteArray& key);

// The big drop-down arrow, 16 pixels square at the style image's integer
// pixel ratio, cached under key: direction 0 turned a quarter clockwise, 1 a
// quarter anticlockwise, any other as it is.
QPixmap RotatedDropDownArrow(const QString& key, int direction);
