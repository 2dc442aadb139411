#pragma once

// Secrets (passwords, tokens) never go into settings files or logs: they
// are kept by the desktop's secret service, and what a file stores is a
// marked reference to the stored secret. The store behind it is QtKeychain;
// tests install a store of their own.

#include <QtCore/QString>

#include <memory>
#include <optional>

class ISecretStore
{
public:
    virtual ~ISecretStore() = default;
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Nothing when the key is unknown or the store cannot be reached.
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool remove(const QString& key) = 0;
};

// The desktop's secret service (service name "Korvane Zentho").
std::unique_ptr<ISecretStore> CreateKeychainSecretStore();

// Replaces the process's store; null goes back to the keychain.
void SetSecretStore(std::unique_ptr<ISecretStore> store);

// The text a settings file may keep for a secret of that purpose (a key
// such as "ProjectCreateBackupDialog/password"): empty for an empty
// secret; the marked reference once the store kept it; empty, with a
// warning logged, when no store could keep it. Never the secret itself.
QString ProtectSecret(const QString& purpose, const QString& secret);
// The secret behind a stored text: for a marked reference what the store
// holds (empty when it is gone), for an older unmarked value the value.
QString UnprotectSecret(const QString& stored);
// Whether a stored text is a marked reference.
bool IsProtectedSecret(const QString& stored);
