#include "lib.qtx/source/widgets/audio_controls/choice_lists.h"

#include "foundation/numbers/midi_note_text.h"
#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>

#include <array>
#include <cmath>

namespace {

constexpr std::array<float, 10> kLevelRangeSteps = {3, 6, 12, 18, 24, 32, 40, 48, 56, 64};

double LevelRangeDistance(double gain)
{
    return std::abs(GainToDb(gain, -144.0));
}

QString AudioText(const char* source)
{
    return QCoreApplication::translate("Audio", source);
}

} // namespace

bool FillMidiNoteCombo(QComboBox* combo, int firstNote)
{
    const int note = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 60;
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int n = std::max(0, firstNote); n <= 127; ++n)
            combo->addItem(MidiNoteDisplayText(n), n);
    }
    const int row = combo->findData(note);
    combo->setCurrentIndex(row);
    return row >= 0;
}

float LevelRangeOfIndex(int index)
{
    return kLevelRangeSteps[size_t(std::clamp(index, 0, 9))];
}

int LevelRangeIndexFor(double gain)
{
    const double distance = LevelRangeDistance(gain);
    for (int i = 0; i < 9; ++i) {
        if (kLevelRangeSteps[size_t(i)] >= distance)
            return i;
    }
    return 9;
}

int KeepLevelRangeIndex(int index, double gain)
{
    const double distance = std::round(LevelRangeDistance(gain) * 100.0) / 100.0;
    if (index >= 0 && index <= 9 && kLevelRangeSteps[size_t(index)] >= distance)
        return index;
    return LevelRangeIndexFor(gain);
}

QString LevelRangeLabel(int index, bool withUnit)
{
    QString text = QChar(0x00B1) + QString::number(double(LevelRangeOfIndex(index)));
    if (withUnit)
        text += QStringLiteral(" dB");
    return text;
}

void FillPeakControlCombo(QComboBox* combo, int selectedMode, bool offerNoRestriction)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    TComboToolTipFiller toolTips(combo);
    if (offerNoRestriction) {
        combo->addItem(AudioText("Do Not Restrict Peaks"), -1);
        toolTips.add(AudioText("There is no attempt to limit the audio level."));
    }
    combo->addItem(AudioText("Control Digital Peaks"), 0);
    toolTips.add(AudioText("The level is limited to the peak measured in the digital domain"));
    const int zeroRow = combo->findData(0);
    if (zeroRow >= 0)
        combo->setItemIcon(zeroRow, NamedIcon(QStringLiteral("nil 16")));
    if (selectedMode != -1)
        combo->setCurrentIndex(combo->findData(selectedMode));
}

void FillLoudnessReferenceCombo(QComboBox* combo, int selectedReference)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    TComboToolTipFiller toolTips(combo);
    combo->addItem(AudioText("File Integrated Loudness"), 0);
    toolTips.add(AudioText("The Integrated Loudness value, based on the EBU R-128 standard, will be used as the "
                           "reference for loudness."));
    combo->addItem(AudioText("Top of Loudness Range"), 2);
    toolTips.add(AudioText("The top of the loudness range (LRA), based on the EBU R-128 standard, will be used as "
                           "the reference for loudness."));
    combo->addItem(AudioText("Maximum Short-Term Loudness"), 1);
    toolTips.add(AudioText("The maximum value from the short-term loudness measurements, based on the EBU R-128 "
                           "standard, will be used as the reference for loudness."));
    combo->setCurrentIndex(combo->findData(selectedReference));
}
