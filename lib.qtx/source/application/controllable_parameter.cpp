#include "lib.qtx/source/application/controllable_parameter.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QtEndian>
#include <QtWidgets/QApplication>

TControllableParameter::TControllableParameter() = default;

TControllableParameter::TControllableParameter(const QByteArray& key, int32_t number)
    : m_key(key)
    , m_number(number)
{
}

TControllableParameter::TControllableParameter(const TControllableParameterDescription& description)
    : m_key(description.key, description.keyLength)
    , m_number(description.number)
    , m_value1(description.value1)
    , m_value2(description.value2)
    , m_options(description.options)
    , m_description(&description)
{
}

TControllableParameter::~TControllableParameter() = default;

bool TControllableParameter::obj_isEqual(const TObject& other, int64_t) const
{
    const auto* parameter = dynamic_cast<const TControllableParameter*>(&other);
    return parameter && parameter->m_number == m_number && parameter->m_key == m_key;
}

uint64_t TControllableParameter::obj_getHashedValue() const
{
    return qHash(m_key, size_t(uint32_t(m_number)));
}

double TControllableParameter::defaultValue() const
{
    return -1.0;
}

QByteArray TControllableParameter::uniqueKey() const
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(m_key);
    char number[4];
    qToLittleEndian<qint32>(m_number, number);
    hash.addData(QByteArrayView(number, 4));
    return hash.result();
}

bool TControllableParameter::isControllableNow() const
{
    return (m_options & kControllableWhileModal) || QApplication::activeModalWidget() == nullptr;
}

void TControllableParameter::attach(const QObject* object)
{
    if (object && !isAttached(object))
        m_attached.emplaceBack(object);
}

void TControllableParameter::detach(const QObject* object)
{
    for (int64_t i = 0; i < m_attached.size(); ++i) {
        if (m_attached[i] != object)
            continue;
        for (int64_t j = i + 1; j < m_attached.size(); ++j)
            m_attached[j - 1] = m_attached[j];
        m_attached.removeLast();
        return;
    }
}

bool TControllableParameter::isAttached(const QObject* object) const
{
    for (int64_t i = 0; i < m_attached.size(); ++i) {
        if (m_attached[i] == object)
            return true;
    }
    return false;
}
