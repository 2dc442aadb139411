#pragma once

// The montage of the focused montage window. The window layer sets it when
// a montage window gains the focus and clears it before that window or its
// montage goes, so a holder never sees a dangling montage. Main thread only.

class TMontage;

namespace MontageDetail {
inline TMontage* activeMontage = nullptr;
} // namespace MontageDetail

// Null when no montage window has the focus.
inline TMontage* ActiveMontage()
{
    return MontageDetail::activeMontage;
}

inline void SetActiveMontage(TMontage* montage)
{
    MontageDetail::activeMontage = montage;
}
