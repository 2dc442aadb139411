#pragma once

// SaveTextFileAs: asks for a text file name (through the program's save-as
// dialog when one is installed) and writes a text into it, with Windows line
// ends. The export folder it starts in is the one the spectrum meter's
// settings remember. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

class QWidget;
class TFileSelector;

// The folder the last text export went to; the spectrum meter's settings
// group reads it at start and writes it at exit.
QString& SpectrumExportFolder();

// Runs the program's save-as dialog for the selector: title, suffix without
// its dot, configuration name. False when the user cancelled.
using TTextSaveAsRunner =
    std::function<bool(TFileSelector& selector, const QString& title, const QByteArray& suffix, const char* configName)>;
// Installed by the document dialogs; without it the system dialog asks.
void SetTextSaveAsRunner(TTextSaveAsRunner runner);

// The file written; empty when cancelled or when writing failed (the error
// is shown).
QString SaveTextFileAs(QWidget* parent, const QString& text);
