#pragma once

namespace Halvorn {

// The component base's channel to a debugger: Qt debug messages, which the
// default logging rules keep quiet.
void debugOutput(const char* text);

} // namespace Halvorn
