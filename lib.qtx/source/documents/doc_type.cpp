#include "lib.qtx/source/documents/doc_type.h"

int RegisterDocTypeMetaType()
{
    static const int id = qRegisterMetaType<EDocType>("EDocType");
    return id;
}
