#pragma once

// TKorvaneTranslator: the program's own translator, installed by the
// application object over the catalogue "app_<locale>" of the folder
// "Translations" beside the program. It keeps the framework translator's
// token replacement and ellipsis.

#include "lib.qtx/source/application/translator.h"

class TKorvaneTranslator final : public TTranslator
{
    Q_OBJECT

public:
    TKorvaneTranslator(QObject* parent, bool passThrough);
};
