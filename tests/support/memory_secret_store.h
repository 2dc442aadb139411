#pragma once

// A secret store in memory for tests: it keeps what it is given in a hash
// the test owns, or refuses everything when it has none (no store reachable).

#include "platform/secrets/secret_store.h"

#include <QtCore/QHash>
#include <QtCore/QString>

class TMemorySecretStore : public ISecretStore
{
public:
    explicit TMemorySecretStore(QHash<QString, QString>* values)
        : m_values(values)
    {
    }
    bool write(const QString& key, const QString& secret) override
    {
        if (!m_values)
            return false;
        m_values->insert(key, secret);
        return true;
    }
    std::optional<QString> read(const QString& key) override
    {
        if (!m_values || !m_values->contains(key))
            return std::nullopt;
        return m_values->value(key);
    }
    bool remove(const QString& key) override { return m_values && m_values->remove(key) > 0; }

private:
    QHash<QString, QString>* m_values;
};
