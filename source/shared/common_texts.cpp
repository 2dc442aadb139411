#include "source/shared/common_texts.h"

#include <QtCore/QCoreApplication>

namespace {

QString Audio(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

TCommonTexts MakeCommonTexts()
{
    TCommonTexts texts;
    texts.mono = Audio(QT_TRANSLATE_NOOP("Audio", "Mono"));
    texts.stereo = Audio(QT_TRANSLATE_NOOP("Audio", "Stereo"));
    texts.dualMono = Audio(QT_TRANSLATE_NOOP("Audio", "Dual Mono"));
    texts.bits8 = Audio(QT_TRANSLATE_NOOP("Audio", "8 bit"));
    texts.bits16 = Audio(QT_TRANSLATE_NOOP("Audio", "16 bit"));
    texts.bits20 = Audio(QT_TRANSLATE_NOOP("Audio", "20 bit"));
    texts.bits24 = Audio(QT_TRANSLATE_NOOP("Audio", "24 bit"));
    texts.bits32 = Audio(QT_TRANSLATE_NOOP("Audio", "32 bit"));
    texts.float32 = Audio(QT_TRANSLATE_NOOP("Audio", "32 bit float"));
    texts.float64 = Audio(QT_TRANSLATE_NOOP("Audio", "64 bit float"));
    return texts;
}

} // namespace

const TCommonTexts& CommonTexts()
{
    static const TCommonTexts texts = MakeCommonTexts();
    return texts;
}
