#pragma once

// Spin boxes for audio levels in decibels and for frequencies in hertz or as
// musical pitch (note, octave and cents against the reference pitch of the
// preferences), and the item delegate that edits levels in cells. Main
// thread only.

#include "lib.qtx/source/widgets/editing_delegates.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

// Decibels with two decimals and an explicit sign; the range is the owner's.
class TAudioLevelSpinBox : public TNumericSpinBox
{
    Q_OBJECT

public:
    explicit TAudioLevelSpinBox(QWidget* parent = nullptr);
    ~TAudioLevelSpinBox() override;
};

// Levels below 1e-50 (and silence) show as the -144 dB floor.
void SetAudioLevelSpinBoxValue(TAudioLevelSpinBox* box, double gain);
// With zeroBelowFloor, -144 dB and below read as silence.
double GetAudioLevelSpinBoxValue(const TAudioLevelSpinBox* box, bool zeroBelowFloor);

class TAudioLevelSpinBoxDelegate : public TNumericSpinBoxDelegate
{
    Q_OBJECT

public:
    explicit TAudioLevelSpinBoxDelegate(QAbstractItemView* view);
    ~TAudioLevelSpinBoxDelegate() override;

    void setAutoInterpret(bool on) { m_autoInterpret = on; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    bool m_autoInterpret = false;
};

class TFrequencySpinBox : public TNumericSpinBox
{
    Q_OBJECT
    Q_PROPERTY(EFormat Format READ format WRITE setFormat)

public:
    enum EFormat { k_hz = 0, k_pitch = 1 };
    Q_ENUM(EFormat)

    // Section kinds of the pitch layout.
    static constexpr int kNoteSection = 0;
    static constexpr int kOctaveSection = 1;
    static constexpr int kCentsSection = 2;

    explicit TFrequencySpinBox(QWidget* parent = nullptr);
    ~TFrequencySpinBox() override;

    EFormat format() const { return m_format; }
    void setFormat(EFormat format);

    void updateLayout() override;
    QString textFromValue(double x) const override;
    double valueFromText() const override;
    void stepSection(int section, int steps) override;

private:
    // Sections and the editing form of the text exist while this holds.
    bool isEditing() const;

    EFormat m_format = k_hz;
};
