#pragma once

// ReplayGain values in an ID3v2 tag. The tag is written before the audio
// with two TXXX frames holding placeholders of fixed length; once the
// loudness is known the placeholders are overwritten in place, so that the
// frame and tag sizes stay valid and the tag can be written back over the
// old bytes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>

// The value texts as written (before conversion to 10 bytes).
QString ReplayGainText(double integratedLoudness);
QString ReplayPeakText(double maxTruePeakDb);

// Replaces every placeholder of a measured value: the gain from the third
// loudness value (LUFS), the peak from the sixth (true peak in dB); a value
// of -1000 was not measured and leaves its placeholders. Tag bytes without
// placeholders stay as they are. Always true.
bool WriteReplayGainValues(QByteArray& tag, const std::array<float, 6>& loudness);

// The tag (a new one when empty) with the two placeholder frames, any
// earlier frames of those descriptions replaced. Written as version 3.
QByteArray AddReplayGainPlaceholders(const QByteArray& tag);

// The tag without the placeholder frames still in it (values that were not
// measured, which players would take for real ones), kept at its length:
// the other frames move up and padding fills the rest, so that it can go
// back over the old bytes. Empty when no frame stays. A tag without
// placeholders, or one whose frames would not fit again, comes back as it is.
QByteArray RemoveReplayGainPlaceholders(const QByteArray& tag);
