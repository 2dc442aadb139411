#pragma once

// Clip commands by action key ("ActSaveFadeInPreset", ...): the clip layer
// registers each command once at start, and callers outside the montage
// view run them on the focused clip of a montage. Main thread only.

#include "source/montage/clip.h"
#include "source/montage/montage.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

#include <functional>

// Returns whether the command did its work on the clip.
using TClipCommand = std::function<bool(TMontage& montage, TClip& clip)>;

namespace MontageDetail {
inline QHash<QByteArray, TClipCommand>& clipCommands()
{
    static QHash<QByteArray, TClipCommand> commands;
    return commands;
}
} // namespace MontageDetail

// A later registration under the same key replaces the earlier one; an
// empty command removes the key.
inline void RegisterClipCommand(const QByteArray& key, TClipCommand command)
{
    if (command)
        MontageDetail::clipCommands().insert(key, std::move(command));
    else
        MontageDetail::clipCommands().remove(key);
}

// False when the montage has no focused clip, when no command has the key,
// or when the command did not run.
inline bool RunClipCommand(TMontage& montage, const QByteArray& key)
{
    TClip* const clip = montage.focusedClip();
    if (!clip)
        return false;
    const auto it = MontageDetail::clipCommands().constFind(key);
    if (it == MontageDetail::clipCommands().constEnd())
        return false;
    return (*it)(montage, *clip);
}
