#pragma once

// The application's table of common translated texts (context "Audio"),
// shared by the texts of sample formats, layouts and dialogs. Filled on
// first use, which the start-up makes after its translators are installed;
// read-only afterwards and so safe on any thread.

#include <QtCore/QString>

struct TCommonTexts
{
    QString mono; // "Mono"
    QString stereo; // "Stereo"
    QString dualMono; // "Dual Mono"
    QString bits8; // "8 bit"
    QString bits16;
    QString bits20;
    QString bits24;
    QString bits32;
    QString float32; // "32 bit float"
    QString float64; // "64 bit float"
};

const TCommonTexts& CommonTexts();
