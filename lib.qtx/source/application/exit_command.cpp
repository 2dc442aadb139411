#include "lib.qtx/source/application/exit_command.h"

namespace {

int gExitCommandDepth = 0;

} // namespace

int ExitCommandDepth()
{
    return gExitCommandDepth;
}

TExitCommandScope::TExitCommandScope()
{
    ++gExitCommandDepth;
}

TExitCommandScope::~TExitCommandScope()
{
    --gExitCommandDepth;
}
