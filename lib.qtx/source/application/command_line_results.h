#pragma once

// What handling a command line tells its caller.
enum ECommandLineResults : int {
    kCommandLineGoOn = 0,
    kCommandLineStop = 2,
    kCommandLineError = 3,
};
