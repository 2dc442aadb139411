#include "foundation/paths/cache_file_naming.h"

#include "foundation/folders/file_stamp.h"
#include "foundation/paths/path.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/paths/path_suffix.h"

#include <QtCore/QByteArray>

#include <cstring>

namespace {

// The value's bytes in memory order, as stored names were made.
QByteArray RawBytes(int64_t value)
{
    QByteArray bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

} // namespace

TCacheFileNaming::TCacheFileNaming(const QString& folder)
    : folder(folder)
    , useName(1)
{
}

TCacheFileNaming::TCacheFileNaming(const TCacheFileNaming* other)
{
    if (other)
        *this = *other;
}

void TCacheFileNaming::setPeakSuffix()
{
    suffix = QStringLiteral("gpk");
}

QString TCacheFileNaming::cachePath(const TFileStamp& source, bool force) const
{
    if (source.isEmpty())
        return {};
    QByteArray extra;
    if (useTime || force)
        extra += RawBytes(source.modified);
    if (useSize || force)
        extra += RawBytes(source.size);
    const QString digest = TPath::hashKey(source.path, extra);
    const QString name = useName ? TPath::fileName(TPath(source.path)) + u'-' + digest : digest;
    QString path = TPath(folder, name).text();
    // The new suffix is added after the name: the text after the source's
    // own suffix is the digest, which must stay.
    if (!suffix.isEmpty())
        ChangeFileSuffix(path, TAnyStringView(suffix), NoSuffixes);
    return path;
}
