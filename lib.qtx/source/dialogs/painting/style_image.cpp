#include "lib.qtx/source/dialogs/painting/style_image.h"

TStyleImageLookUp& StyleImageLookUp()
{
    static TStyleImageLookUp lookUp;
    return lookUp;
}

QPixmap StyleImage(const QString& path)
{
    const TStyleImageLookUp& lookUp = StyleImageLookUp();
    return lookUp ? lookUp(path) : QPixmap();
}
