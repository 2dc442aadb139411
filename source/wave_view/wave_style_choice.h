#pragma once

// Choosing the display style of an editing control for its file: the
// conditional style whose active conditions the file meets best, else
// style 0. Main thread only.

#include "source/wave_view/wave_styles.h"

#include <QtCore/QString>

#include <cstdint>

class TAudioObject;

// The file as the style conditions see it.
struct TWaveStyleSubject
{
    QString nameWithoutExtension; // the document's display name
    QString nameWithExtension;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0; // positive: a 32-bit float file counts 32
    int32_t channelCount = 0;
    bool midSideDisplay = false; // the control shows mid and side
};

// The document's names and format; the control says whether it shows mid/side.
TWaveStyleSubject WaveStyleSubject(TAudioObject& document, bool midSideDisplay);

// The suffix of a display name: the text after the last dot that follows
// the last slash or backslash; empty without one.
QString WaveStyleNameSuffix(const QString& name);

// The score of a conditional style for the file; 0 when it does not apply
// (rejected, or nothing counted).
int32_t WaveStyleScore(const TWaveStyleConditions& conditions, const TWaveStyleSubject& subject);

// The best of styles 1 to 14 (ties to the lower index), or 0.
int32_t ChooseWaveStyle(const TWaveStyleList& styles, const TWaveStyleSubject& subject);
