#pragma once

// How the program's work begins: the choice made in the start dialog (or
// the one it remembers), which the main window's start-up procedure hands
// to the opening of the start-up project.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

struct TStartupSetup
{
    // What to do at start; the start dialog makes the values and the
    // project opening reads them. 1 is always a valid default.
    int opcode = 1;
    QByteArray typeKey; // "Project" for a project
    QStringList paths;  // for the opcodes that open a project, the first is the project
    QString path;

    bool operator==(const TStartupSetup&) const = default;
};

struct TStartupDialogResult
{
    TStartupSetup setup;
    // 255 leaves the remembered answer as it is, 0 forgets it, any other
    // value remembers it.
    uint8_t dontShowAgain = 255;
    bool cancelled = false;
};
