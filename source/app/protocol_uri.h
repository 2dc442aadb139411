#pragma once

// The program's URI scheme "net-halvorn-korvanezentho": the desktop hands
// such a URI over on the command line as the value of "protocol-uri" (the
// ".desktop" handler installed with the program starts it so, and a
// running instance receives the argument list). A URI is outside input:
// it is taken only when it is well formed and answers a request the
// program made itself (a sign-in that sends the browser back), and its
// value never reaches a log.
//
// Main thread only.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

inline constexpr char kProtocolScheme[] = "net-halvorn-korvanezentho";
inline constexpr char kProtocolUriOption[] = "protocol-uri";

// Well formed: the scheme, a host of letters, digits, dots and dashes, a
// path of plain segments, no user, password, port or fragment, and only
// printable characters without blanks or quotes; at most 4096 characters.
bool IsWellFormedProtocolUri(const QString& value);

// A URI the program waits for: its host and path, and the value its
// "state" query item must carry when one is given.
struct TProtocolRequest
{
    QString host;
    QString path;
    QString state;
    int64_t expiresAt = 0; // ms since the epoch
};

// Expects one URI for that host and path, for expiresInMs.
void ExpectProtocolUri(const QString& host, const QString& path, const QString& state, int64_t expiresInMs);
QList<TProtocolRequest>& PendingProtocolRequests();

// Takes a "protocol-uri" value: when it is well formed and matches a
// pending request, the request is consumed and the value handed to the
// service that asked (AppServices().handleProtocolUri). Whether it was taken.
bool AcceptProtocolUri(const QString& value, int64_t now = QDateTime::currentMSecsSinceEpoch());

// The form of a command-line argument that logs may show: a protocol URI
// (alone, or as the value of "--protocol-uri") is withheld, and so is the
// query of any URL.
QString LoggableArgument(const QString& argument, bool afterProtocolOption = false);
// The same over a list, an argument after "--protocol-uri" included.
QStringList LoggableArguments(const QStringList& arguments);
