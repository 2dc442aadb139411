#pragma once

// The program's command-line switches and options, as the parser reads
// them; ended by a row of type None.

#include <QtCore/QStringList>

class QDir;
struct TCommandLineDeclaration;

extern const TCommandLineDeclaration kCommandLineSwitches[];

// The arguments with every one the parser takes for a file to open (a
// tagless argument, not the value of an option) made absolute against
// folder: a running instance that receives them has a working folder of
// its own.
QStringList WithAbsoluteFileArguments(const QStringList& arguments, const QDir& folder);
