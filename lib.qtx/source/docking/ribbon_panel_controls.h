#pragma once

// The controls the document types' ribbons put on ribbon panels: each one
// is created, bound to a command (an action of the main window's registry,
// looked up by its key) or to a widget, and added to the panel as an action
// so that the panel layout places it; its icon takes the panel's theme
// colouring. Key-based functions return null for an unknown key.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtWidgets/QToolButton>

class QAction;
class QCheckBox;
class QIcon;
class QMenu;
class QRadioButton;
class QWidgetAction;
class TActionRegistry;
class TRibbonPanel;

// --- commands by key ---
QAction* AddActionKey(TRibbonPanel* panel, const char* key, int iconKind, Qt::ToolButtonStyle style);
QAction* AddActionKeyWithMenu(TRibbonPanel* panel, const char* key, int iconKind, Qt::ToolButtonStyle style,
                              QMenu* menu, QToolButton::ToolButtonPopupMode mode);
// iconKind: 0 16, 1 24, 2 32, 3 the icon's first size. The action's own icon
// becomes the themed one, wherever else it is shown.
QAction* AddAction(TRibbonPanel* panel, QAction* action, int iconKind, Qt::ToolButtonStyle style, QMenu* menu,
                   QToolButton::ToolButtonPopupMode mode);
// A button whose menu lists the presets of the command, rebuilt on opening.
QAction* AddActionWithPresetMenu(TRibbonPanel* panel, const QByteArray& key);
// Mirror a checkable command: its checked and enabled state from the start.
QCheckBox* AddActionCheckBox(TRibbonPanel* panel, const QByteArray& key, bool withIcon);
QRadioButton* AddActionRadioButton(TRibbonPanel* panel, const QByteArray& key, bool withIcon);
// A split button for the key (main window's registry) whose menu offers the
// alternatives (of registry); it shows the look of the last one chosen,
// whose key it carries as "_cm_ActionKey".
QAction* AddActionKeyAlternatives(TRibbonPanel* panel, TActionRegistry* registry, const QByteArray& key,
                                  const QList<QByteArray>& alternatives);

// --- widgets and plain actions ---
QWidgetAction* AddWidget(TRibbonPanel* panel, QWidget* widget);
QRadioButton* AddRadioButton(TRibbonPanel* panel, const QString& text, const QIcon& icon,
                             QWidgetAction** outAction);
// Wrapped with an icon and a caption (placement 7 with alternativePlacement,
// else 4) unless the widget is a colour button.
QWidgetAction* AddCaptionedWidget(TRibbonPanel* panel, const QIcon& icon, const QString& text,
                                  bool alternativePlacement, QWidget* widget);
QAction* AddIconAction(TRibbonPanel* panel, const QIcon& icon, const QString& text, Qt::ToolButtonStyle style,
                       QMenu* menu, QToolButton::ToolButtonPopupMode mode);
QMenu* AddMenuButton(TRibbonPanel* panel, const QIcon& icon, const QString& title, Qt::ToolButtonStyle style);
QAction* AddSeparator(TRibbonPanel* panel);
