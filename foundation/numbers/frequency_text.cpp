#include "foundation/numbers/frequency_text.h"

#include "foundation/numbers/formatter_rounding.h"
#include "foundation/numbers/midi_note_text.h"
#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/numbers/time_text.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {


QString FrequencyText(double hertz, uint32_t flags, const TTimeFormatContext* context, uint32_t numberFlags,
                      double reference)
{
    if (flags & kFrequencyHertz)
        return DoubleToString(hertz, numberFlags) + QStringLiteral(" Hz");
    if (flags & kFrequencyNote) {
        const TNoteOfFrequency note = NoteFromFrequency(hertz, reference);
        const bool packed = numberFlags & 0x400;
        QString text = QLatin1String(kNoteNames[note.note]);
        if (!packed)
            text += QLatin1Char(' ');
        text += QString::number(note.octave);
        if (note.cents != 0 || (numberFlags & kNumKeepZeros)) {
            if (!packed)
                text += QStringLiteral(" / ");
            text += IntToString(note.cents, 0, kNumPlusSign);
            if (!packed)
                text += QLatin1Char(' ');
            text += QCoreApplication::translate("Music tone context", "cents");
        }
        return text;
    }
    if (flags & 0xF) {
        // The period in samples, shown as a time.
        const TTimeFormatContext fallback(44100.0);
        const TTimeFormatContext& timeContext = context ? *context : fallback;
        return TimeToString(timeContext.sampleRate() / std::max(hertz, 1e-6), flags, timeContext, numberFlags);
    }
    return {};
}

} // namespace

QString FrequencyToString(double hertz, uint32_t flags, const TTimeFormatContext* context, uint32_t numberFlags,
                          double reference)
{
    return FrequencyText(hertz, flags, context, numberFlags, reference);
}

void FrequencyToString(QByteArray& text, double hertz, uint32_t flags, const TTimeFormatContext* context,
                       uint32_t numberFlags, double reference)
{
    text = FrequencyText(hertz, flags, context, numberFlags, reference).toLatin1();
}

TNoteOfFrequency NoteFromFrequency(double hertz, double reference)
{
    int64_t cents = 0;
    const double ratio = hertz / reference;
    if (hertz > 0 && reference > 0 && ratio > 0 && std::isfinite(ratio))
        cents = RoundedInt64(1200.0 * std::log2(ratio));
    int64_t semitones = RoundedInt64(double(cents) / 100.0);
    int64_t rest = cents - 100 * semitones;
    if (rest == -50) {
        --semitones;
        rest = 50;
    }
    // Semitones count from the reference A; C of its octave is 9 below.
    const int64_t fromC = semitones + 9;
    const int64_t octaves = fromC >= 0 ? fromC / 12 : -((-fromC + 11) / 12);
    TNoteOfFrequency result;
    result.note = int32_t(fromC - 12 * octaves);
    result.octave = int32_t(octaves + 3);
    result.cents = int32_t(rest);
    return result;
}

double FrequencyFromNote(int32_t note, int32_t octave, double cents, double reference)
{
    return reference * std::exp2((note + 12.0 * octave - 45.0 + cents / 100.0) / 12.0);
}

double FrequencyFromNote(int32_t midiNote, double cents, double reference)
{
    return FrequencyFromNote(midiNote % 12, midiNote / 12 - 2, cents, reference);
}
