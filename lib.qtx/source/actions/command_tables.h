#pragma once

// The program's six command tables. Tables 1, 2 and 3 are registered by the
// application object's constructor, table 4 by the recording set-up that it
// calls next, table 5 last; table 6, the framework's own commands, when the
// GUI application finishes its construction (through its action table hook).
//
// Rows whose owners have not supplied their texts yet carry the words of
// their key as text and the usual context and category of their table.

#include "lib.qtx/source/actions/command_descriptor.h"

extern const TCommandDescriptor kCommandTable1[];
extern const TCommandDescriptor kCommandTable2[];
extern const TCommandDescriptor kCommandTable3[];
extern const TCommandDescriptor kCommandTable4[];
extern const TCommandDescriptor kCommandTable5[];
extern const TCommandDescriptor kCommandTable6[];

// Tables 1 to 5, in their order of registration.
void RegisterProgramCommandTables();
