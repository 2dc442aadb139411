#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace {

// Keys written by any build read the same; never change this.
constexpr QDataStream::Version kParameterStreamVersion = QDataStream::Qt_6_4;

} // namespace

bool ActionKeyHasParameter(const TActionKey& key)
{
    return key.contains(':');
}

TActionKey ActionKeyBase(const TActionKey& key)
{
    const qsizetype colon = key.indexOf(':');
    return colon < 0 ? key : key.left(colon);
}

QVariant ActionKeyParameter(const TActionKey& key)
{
    const qsizetype colon = key.indexOf(':');
    if (colon < 0)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(key.mid(colon + 1), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QDataStream stream(*decoded);
    stream.setVersion(kParameterStreamVersion);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return {};
    return value;
}

QString ActionKeyParameterText(const TActionKey& key)
{
    const QVariant value = ActionKeyParameter(key);
    return value.isValid() ? value.toString() : QString();
}

TActionKey MakeParameterisedActionKey(const TActionKey& baseKey, const QVariant& parameter)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::ReadWrite);
        stream.setVersion(kParameterStreamVersion);
        stream << parameter;
    }
    return baseKey + ':' + bytes.toBase64();
}

TActionKey ActionKeyWithNumber(const TActionKey& name, int n)
{
    return n > 0 ? name + QByteArray::number(n) : name;
}

TActionKey ActionKeyVariantBase(const TActionKey& key)
{
    const qsizetype arrow = key.indexOf('>');
    return arrow < 0 ? key : key.left(arrow);
}
