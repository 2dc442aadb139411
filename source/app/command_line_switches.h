#pragma once

// The program's command-line switches and options, as the parser reads
// them; ended by a row of type None.

struct TCommandLineDeclaration;

extern const TCommandLineDeclaration kCommandLineSwitches[];
