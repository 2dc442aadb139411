#pragma once

// Combo boxes filled the same way by several editors: MIDI notes,
// peak-control modes and loudness references; and the level ranges that
// the montage inspector offers for gain controls. Main thread only.

#include <QtCore/QString>

class QComboBox;

// The remembered note (60 without a current item) is selected again with
// signals; false when the list does not hold it.
bool FillMidiNoteCombo(QComboBox* combo, int firstNote);

// Index 0 to 9 and above: 3, 6, 12, 18, 24, 32, 40, 48, 56 and 64 dB.
float LevelRangeOfIndex(int index);
// The smallest range that holds the gain's level.
int LevelRangeIndexFor(double gain);
// The index stays while its range holds the level (to two decimals).
int KeepLevelRangeIndex(int index, double gain);
// "±12", with " dB" when asked.
QString LevelRangeLabel(int index, bool withUnit);

// Data -1 "Do Not Restrict Peaks" (when offered) and 0 "Control Digital Peaks".
void FillPeakControlCombo(QComboBox* combo, int selectedMode, bool offerNoRestriction);
// Data 0 integrated, 2 top of loudness range, 1 maximum short-term, in this order.
void FillLoudnessReferenceCombo(QComboBox* combo, int selectedReference);
