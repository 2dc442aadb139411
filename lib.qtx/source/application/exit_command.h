#pragma once

// The exit command closes the main window inside this scope; the window's
// close handling tells such a close from the window manager's or the
// user's. Main thread only.

// Above 0 while the exit command closes the main window.
int ExitCommandDepth();

class TExitCommandScope
{
public:
    TExitCommandScope();
    ~TExitCommandScope();
    TExitCommandScope(const TExitCommandScope&) = delete;
    TExitCommandScope& operator=(const TExitCommandScope&) = delete;
};
