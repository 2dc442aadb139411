// Secrets in settings: what a stored text holds, older clear values, and
// what happens without a store. The store is a fake in memory.

#include "platform/secrets/secret_store.h"
#include "tests/support/memory_secret_store.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

namespace {

class SecretStoreTest : public ::testing::Test
{
protected:
    void TearDown() override { SetSecretStore(nullptr); }
    QHash<QString, QString> values;
};

TEST_F(SecretStoreTest, StoredTextsAreMarkedReferencesNeverTheSecret)
{
    SetSecretStore(std::make_unique<TMemorySecretStore>(&values));
    const QString stored = ProtectSecret(QStringLiteral("Unzip/password"), QStringLiteral("hunter2"));
    EXPECT_TRUE(IsProtectedSecret(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("hunter2")));
    EXPECT_EQ(values.value(QStringLiteral("Unzip/password")), QStringLiteral("hunter2"));
    EXPECT_EQ(UnprotectSecret(stored), QStringLiteral("hunter2"));

    const struct
    {
        const char* name;
        QString stored;
        QString secret;
    } cases[] = {
        {"older clear value", QStringLiteral("plain old"), QStringLiteral("plain old")},
        {"empty", QString(), QString()},
        {"reference to a secret that is gone", QStringLiteral("kz-secret:Gone/password"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnprotectSecret(c.stored), c.secret) << c.name;
    EXPECT_TRUE(ProtectSecret(QStringLiteral("x"), QString()).isEmpty());
}

TEST_F(SecretStoreTest, WithoutAStoreNothingIsKept)
{
    SetSecretStore(std::make_unique<TMemorySecretStore>(nullptr));
    EXPECT_TRUE(ProtectSecret(QStringLiteral("Backup/password"), QStringLiteral("hunter2")).isEmpty());
    EXPECT_TRUE(values.isEmpty());
}

} // namespace
