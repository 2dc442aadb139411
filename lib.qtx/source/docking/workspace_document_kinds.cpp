#include "lib.qtx/source/docking/workspace_document_kinds.h"

QHash<int, QByteArray>& DocumentKindTags()
{
    static QHash<int, QByteArray> tags;
    return tags;
}

QByteArray DocumentKindTag(int kind)
{
    return DocumentKindTags().value(kind);
}
