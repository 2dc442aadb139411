#include "platform/secrets/secret_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

#include <qt6keychain/keychain.h>

namespace {

Q_LOGGING_CATEGORY(LogSecrets, "Log.Secrets")

constexpr char kService[] = "Korvane Zentho";
constexpr char kMark[] = "kz-secret:";

class TKeychainSecretStore final : public ISecretStore
{
public:
    bool write(const QString& key, const QString& secret) override
    {
        QKeychain::WritePasswordJob job{QString::fromLatin1(kService)};
        job.setAutoDelete(false);
        job.setKey(key);
        job.setTextData(secret);
        return run(job);
    }

    std::optional<QString> read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job{QString::fromLatin1(kService)};
        job.setAutoDelete(false);
        job.setKey(key);
        if (!run(job))
            return std::nullopt;
        return job.textData();
    }

    bool remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job{QString::fromLatin1(kService)};
        job.setAutoDelete(false);
        job.setKey(key);
        return run(job);
    }

private:
    // The jobs answer through the event loop; without an application
    // object there is none, and so no store.
    static bool run(QKeychain::Job& job)
    {
        if (!QCoreApplication::instance())
            return false;
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (job.error() != QKeychain::NoError) {
            qCWarning(LogSecrets).noquote() << "Secret store:" << job.errorString();
            return false;
        }
        return true;
    }
};

QMutex& StoreMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<ISecretStore>& Store()
{
    static std::unique_ptr<ISecretStore> store;
    return store;
}

ISecretStore& CurrentStore()
{
    std::unique_ptr<ISecretStore>& store = Store();
    if (!store)
        store = CreateKeychainSecretStore();
    return *store;
}

} // namespace

std::unique_ptr<ISecretStore> CreateKeychainSecretStore()
{
    return std::make_unique<TKeychainSecretStore>();
}

void SetSecretStore(std::unique_ptr<ISecretStore> store)
{
    const QMutexLocker lock(&StoreMutex());
    Store() = std::move(store);
}

bool IsProtectedSecret(const QString& stored)
{
    return stored.startsWith(QLatin1String(kMark));
}

QString ProtectSecret(const QString& purpose, const QString& secret)
{
    if (secret.isEmpty())
        return {};
    const QMutexLocker lock(&StoreMutex());
    if (!CurrentStore().write(purpose, secret)) {
        // Nothing is better than the secret in clear.
        qCWarning(LogSecrets).noquote() << "No secret store: the secret of" << purpose << "is not kept";
        return {};
    }
    return QLatin1String(kMark) + purpose;
}

QString UnprotectSecret(const QString& stored)
{
    if (!IsProtectedSecret(stored))
        return stored;
    const QMutexLocker lock(&StoreMutex());
    const std::optional<QString> secret = CurrentStore().read(stored.mid(int(qstrlen(kMark))));
    return secret.value_or(QString());
}
