#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"

#include "foundation/numbers/frequency_text.h"
#include "foundation/numbers/midi_note_text.h"
#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

namespace {

constexpr double kLevelFloorDb = -144.0;

} // namespace

// ---- TAudioLevelSpinBox

TAudioLevelSpinBox::TAudioLevelSpinBox(QWidget* parent)
    : TNumericSpinBox(parent)
{
    setSuffix(QStringLiteral("dB"));
    setShowPlusSign(true);
    setNumDecimals(2);
    const QSignalBlocker blocker(this);
    setDefaultValue(0.0);
    setValue(0.0);
}

TAudioLevelSpinBox::~TAudioLevelSpinBox() = default;

void SetAudioLevelSpinBoxValue(TAudioLevelSpinBox* box, double gain)
{
    box->setValue(GainToDb(gain, kLevelFloorDb));
}

double GetAudioLevelSpinBoxValue(const TAudioLevelSpinBox* box, bool zeroBelowFloor)
{
    return DbToGain(box->value(), zeroBelowFloor);
}

TAudioLevelSpinBoxDelegate::TAudioLevelSpinBoxDelegate(QAbstractItemView* view)
    : TNumericSpinBoxDelegate(view)
{
}

TAudioLevelSpinBoxDelegate::~TAudioLevelSpinBoxDelegate() = default;

QWidget* TAudioLevelSpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                  const QModelIndex& index) const
{
    auto* editor = new TAudioLevelSpinBox(parent);
    editor->setAutoInterpret(m_autoInterpret);
    editor->setPalette(QApplication::palette());
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editor->setSelectOnlyWhenFocused(false);
    const_cast<TAudioLevelSpinBoxDelegate*>(this)->connectEditor(editor, index);
    return editor;
}

// ---- TFrequencySpinBox

TFrequencySpinBox::TFrequencySpinBox(QWidget* parent)
    : TNumericSpinBox(parent)
{
    setNumDecimals(0);
    setFormat(k_hz);
}

TFrequencySpinBox::~TFrequencySpinBox() = default;

void TFrequencySpinBox::setFormat(EFormat format)
{
    m_format = format;
    updateLayout();
}

bool TFrequencySpinBox::isEditing() const
{
    return hasFocus() || !selectOnlyWhenFocused();
}

void TFrequencySpinBox::updateLayout()
{
    if (m_format == k_hz) {
        // setSuffix lays the sections out again.
        const QString hz = QCoreApplication::translate("TFrequencySpinBox", "Hz");
        if (suffix() != hz)
            setSuffix(hz);
        else
            TNumericSpinBox::updateLayout();
        return;
    }
    if (!suffix().isEmpty())
        setSuffixTexts(QString(), suffixSingular());
    clearSections();
    if (isEditing()) {
        addSection(QStringLiteral("AX"), kNoteSection);
        addLiteral(QStringLiteral(" "));
        addSection(QStringLiteral("#09"), kOctaveSection);
        addLiteral(QStringLiteral(" / "));
        addSection(QStringLiteral("#09"), kCentsSection);
        addLiteral(QStringLiteral(" cents"));
    }
    finishSections();
}

QString TFrequencySpinBox::textFromValue(double x) const
{
    if (m_format == k_hz)
        return TNumericSpinBox::textFromValue(x);
    // 0x1000 keeps the cents tail while editing, so the text fits the mask.
    return FrequencyToString(x, kFrequencyNote, nullptr, isEditing() ? 0x1000 : 0, ReferencePitch());
}

double TFrequencySpinBox::valueFromText() const
{
    if (m_format == k_hz)
        return TNumericSpinBox::valueFromText();
    int note = 0;
    int octave = 0;
    int cents = 0;
    const QStringList texts = sectionTexts();
    for (int i = 0; i < texts.size() && i < sectionCount(); ++i) {
        QString text = texts.at(i);
        text.remove(u' ');
        switch (sectionKind(i)) {
        case kNoteSection:
            for (int n = 0; n < 12; ++n) {
                if (text.compare(QLatin1String(kNoteNames[n]), Qt::CaseInsensitive) == 0) {
                    note = n;
                    break;
                }
            }
            break;
        case kOctaveSection:
            octave = text.toInt();
            break;
        case kCentsSection:
            cents = text.toInt();
            break;
        default:
            break;
        }
    }
    return FrequencyFromNote(note, octave, double(cents), ReferencePitch());
}

void TFrequencySpinBox::stepSection(int section, int steps)
{
    if (m_format == k_hz) {
        TNumericSpinBox::stepSection(section, steps);
        return;
    }
    if (section < 0 || section >= sectionCount())
        return;
    const double reference = ReferencePitch();
    const TNoteOfFrequency current = NoteFromFrequency(value(), reference);
    int note = current.note;
    int octave = current.octave;
    int cents = current.cents;
    const int kind = sectionKind(section);
    if (kind == kOctaveSection) {
        octave += steps;
    } else if (kind == kCentsSection) {
        cents += steps;
        if (cents > 50) {
            cents = -49;
            ++note;
        } else if (cents < -49) {
            cents = 50;
            --note;
        }
    } else if (kind == kNoteSection) {
        note += steps;
    }
    if (kind == kNoteSection || kind == kCentsSection) {
        if (note < 0) {
            note = 11;
            --octave;
        } else if (note > 11) {
            note = 0;
            ++octave;
        }
    }
    applyValue(FrequencyFromNote(note, octave, double(cents), reference));
}
