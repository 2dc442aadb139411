#include "source/app/korvane_translator.h"

TKorvaneTranslator::TKorvaneTranslator(QObject* parent, bool passThrough)
    : TTranslator(parent, passThrough)
{
}
