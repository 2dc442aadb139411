#pragma once

// Small widget operations that many parts of the program share: texts of
// labels and tool buttons set once per tick, background texts and icons the
// style paints, focus hand-over, recognising text inputs, and one-line
// helpers on layouts, sizes, hints and ancestry. Main thread only, except
// UpdateWidgetSafely.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/Qt>

class QAction;
class QGridLayout;
class QIcon;
class QLayout;
class QLineEdit;
class QObject;
class QRadioButton;
class QSpacerItem;
class QToolBox;
class QWidget;

// Keeps the last text for the object (a QLabel or a QToolButton); the text
// is set at the end of the application's next 100 Hz tick, so many updates
// of one label within a tick cost one repaint.
void SetTextDeferred(QObject* object, const QString& text);
// Sets the kept texts on the objects still alive whose text differs, then
// forgets them all.
void FlushDeferredTexts();
int DeferredTextCount();

// A non-empty text is painted by the style as the widget's background
// ("_cm_BackgroundText" with the styled-background attribute); empty
// removes it.
void SetBackgroundText(QWidget* widget, const QString& text);
// A null icon removes "BackgroundIcon", "BackgroundDisplayOptions" and
// "_cm_BackgroundDisplayCaption"; options 10 leaves the stored options.
void SetBackgroundIcon(QWidget* widget, const QIcon& icon, int options, const QString& caption);

// Switches the line edit's completer to inline completion for its life.
class TScopedCompleterMode
{
public:
    explicit TScopedCompleterMode(QLineEdit* lineEdit);
    ~TScopedCompleterMode();
    TScopedCompleterMode(const TScopedCompleterMode&) = delete;
    TScopedCompleterMode& operator=(const TScopedCompleterMode&) = delete;

private:
    QLineEdit* m_lineEdit;
    int m_savedMode = 2; // QCompleter::InlineCompletion
};

// The widget and the end of its focus-proxy chain both take wheel focus.
bool CanTakeWheelFocus(const QWidget* widget);
// Focuses the first enabled widget from this one up (to its window) that
// takes wheel focus.
void FocusFirstFocusableAncestor(QWidget* widget);
// An enabled field the user can type into.
bool IsEditableInputWidget(const QWidget* widget);
// The widget, or with alsoFocus the application's focus widget, is one.
bool IsTextInputActive(const QWidget* widget, bool alsoFocus);

// --- one-line helpers (null arguments do nothing or give the neutral answer) ---
// Repaints; from another thread through a queued call.
void UpdateWidgetSafely(QWidget* widget);
void SetHugeFixedSize(QWidget* widget);
quintptr ActiveWindowId();
// A title bar without system menu, minimise, maximise or close buttons.
Qt::WindowFlags ProgressDialogWindowFlags();
QWidget* ChildWidgetAtGlobalPos(QWidget* widget, const QPoint& globalPoint);
QGridLayout* NewZeroMarginGridLayout(QWidget* widget);
// 2 for no widget, 1 narrower than tall, else 0.
int WidgetShape(const QWidget* widget);
bool IsSelfOrAncestor(const QWidget* widget, const QWidget* candidate);
bool IsNotExplicitlyHidden(const QWidget* widget);
// The old widget (searched recursively) gives its place to the new one and
// is deleted.
void ReplaceWidgetInLayout(QLayout* layout, QWidget* oldWidget, QWidget* newWidget);
void SetRetainSizeWhenHidden(QWidget* widget, bool retain = true);
void SetMinimumWidthFromHint(QWidget* widget, float factor);
bool HasHintInAncestry(const QWidget* widget, const char* name);
// From the widget up to stop or a window, both included: the first whose
// class has the method (normalised signature).
QWidget* FindAncestorWithMethod(QWidget* widget, const QWidget* stop, const char* signature);
QList<QRadioButton*> DirectChildRadioButtons(const QWidget* widget);
QLayout* ParentLayout(const QWidget* widget);
// With remove set: takes the spacer out of the layout, deletes it and
// clears the pointer.
void RemoveSpacer(QLayout* layout, QSpacerItem*& spacer, bool remove);
// Pages painted with the application's window brush.
void SetStandardToolBoxBackground(QToolBox* toolBox);
// The text, a blank line and the action's shortcut; with the action's
// What's This text, a rich tool tip that links to it.
void SetToolTipFromAction(QWidget* widget, const QString& text, const QAction* action);
bool IsModalWindowVisible();
