#include "lib.qtx/source/actions/command_tables.h"

void RegisterProgramCommandTables()
{
    RegisterActionDescriptors(kCommandTable1);
    RegisterActionDescriptors(kCommandTable2);
    RegisterActionDescriptors(kCommandTable3);
    RegisterActionDescriptors(kCommandTable4);
    RegisterActionDescriptors(kCommandTable5);
}
