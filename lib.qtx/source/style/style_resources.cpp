#include "lib.qtx/source/style/style_resources.h"

#include <QtCore/QtGlobal>

// The resources live in this static library; naming them keeps the linker
// from dropping them.
static void InitStyleArtwork()
{
    Q_INIT_RESOURCE(style_artwork);
}

void InitStyleResources()
{
    static const bool done = (InitStyleArtwork(), true);
    (void)done;
}
