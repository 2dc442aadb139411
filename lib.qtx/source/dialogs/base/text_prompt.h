#pragma once

// A small modal prompt for one line of text, opened at the mouse. Main
// thread only.

#include <QtCore/QString>

class QWidget;

// True, with the new text in result, when the prompt was accepted with a
// text other than the initial one; otherwise false and result untouched.
bool AskForText(QWidget* parent, const QString& title, const QString& label, const QString& text, QString& result);
