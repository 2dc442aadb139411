#include "source/app/protocol_uri.h"

#include "foundation/logging/log_categories.h"
#include "source/app/app_services.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace {

constexpr qsizetype kMaxUriLength = 4096;
const QString kWithheld = QStringLiteral("[withheld]");

bool IsProtocolOption(const QString& argument)
{
    return argument == QLatin1String("--protocol-uri");
}

} // namespace

bool IsWellFormedProtocolUri(const QString& value)
{
    if (value.isEmpty() || value.size() > kMaxUriLength)
        return false;
    for (const QChar c : value) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'"' || c == u'\'' || c == u'\\')
            return false;
    }
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String(kProtocolScheme))
        return false;
    if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasFragment())
        return false;
    static const QRegularExpression host(QStringLiteral("^[a-z0-9]([a-z0-9.-]{0,252}[a-z0-9])?$"));
    static const QRegularExpression path(QStringLiteral("^(/[A-Za-z0-9._~-]+)*/?$"));
    return host.match(url.host()).hasMatch() && path.match(url.path()).hasMatch()
           && !url.path().contains(QLatin1String("/../")) && !url.path().endsWith(QLatin1String("/.."));
}

QList<TProtocolRequest>& PendingProtocolRequests()
{
    static QList<TProtocolRequest> requests;
    return requests;
}

void ExpectProtocolUri(const QString& host, const QString& path, const QString& state, int64_t expiresInMs)
{
    PendingProtocolRequests().append(
        {host.toLower(), path, state, QDateTime::currentMSecsSinceEpoch() + expiresInMs});
}

bool AcceptProtocolUri(const QString& value, int64_t now)
{
    QList<TProtocolRequest>& requests = PendingProtocolRequests();
    requests.removeIf([now](const TProtocolRequest& request) { return request.expiresAt <= now; });
    if (!IsWellFormedProtocolUri(value)) {
        qCWarning(LogCommandLine) << "A malformed protocol URI was refused";
        return false;
    }
    const QUrl url(value, QUrl::StrictMode);
    const QString state = QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const TProtocolRequest& request = requests.at(i);
        if (request.host != url.host() || request.path != url.path())
            continue;
        if (!request.state.isEmpty() && request.state != state)
            continue;
        requests.removeAt(i);
        qCInfo(LogCommandLine).noquote() << "Protocol URI taken for" << url.host() + url.path();
        if (const auto& handle = AppServices().handleProtocolUri)
            handle(value);
        return true;
    }
    qCWarning(LogCommandLine) << "A protocol URI that nothing asked for was refused";
    return false;
}

QString LoggableArgument(const QString& argument, bool afterProtocolOption)
{
    if (afterProtocolOption)
        return kWithheld;
    static const QString option = QStringLiteral("--") + QLatin1String(kProtocolUriOption) + u'=';
    if (argument.startsWith(option))
        return option + kWithheld;
    if (argument.startsWith(QLatin1String(kProtocolScheme) + u':'))
        return kWithheld;
    // Any other URL keeps its address but not its query.
    const qsizetype query = argument.indexOf(u'?');
    if (query >= 0 && argument.contains(QLatin1String("://")))
        return argument.left(query + 1) + kWithheld;
    return argument;
}

QStringList LoggableArguments(const QStringList& arguments)
{
    QStringList loggable;
    loggable.reserve(arguments.size());
    bool afterOption = false;
    for (const QString& argument : arguments) {
        loggable.append(LoggableArgument(argument, afterOption));
        afterOption = IsProtocolOption(argument);
    }
    return loggable;
}
