#include "source/app/protocol_uri.h"

#include "message_fakes.h"

#include <gtest/gtest.h>

TEST(ProtocolUri, OnlyWellFormedURIsOfTheSchemePass)
{
    struct TCase
    {
        const char* uri;
        bool wellFormed;
    };
    const TCase cases[] = {
        {"net-halvorn-korvanezentho://auth/callback", true},
        {"net-halvorn-korvanezentho://auth/callback?code=abc&state=x1", true},
        {"net-halvorn-korvanezentho://podcast.service-1/oauth/done/", true},
        {"net-halvorn-korvanezentho://auth", true},
        {"https://auth/callback", false},
        {"NET-HALVORN-KORVANEZENTHO://auth/callback", true}, // scheme names ignore case
        {"net-halvorn-korvanezentho://user:pw@auth/callback", false},
        {"net-halvorn-korvanezentho://auth:8080/callback", false},
        {"net-halvorn-korvanezentho://auth/callback#part", false},
        {"net-halvorn-korvanezentho://auth/../etc/passwd", false},
        {"net-halvorn-korvanezentho://auth/a b", false},
        {"net-halvorn-korvanezentho://auth/a\"b", false},
        {"net-halvorn-korvanezentho://auth/a%20b", false},
        {"net-halvorn-korvanezentho://Auth_Host/x", false},
        {"net-halvorn-korvanezentho:///callback", false},
        {"", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsWellFormedProtocolUri(QString::fromLatin1(c.uri)), c.wellFormed) << c.uri;
    EXPECT_FALSE(IsWellFormedProtocolUri(QStringLiteral("net-halvorn-korvanezentho://auth/") + QString(5000, u'a')));
    EXPECT_FALSE(IsWellFormedProtocolUri(QStringLiteral("net-halvorn-korvanezentho://auth/\u00e9t\u00e9")));
}

TEST(ProtocolUri, AURIIsTakenOnceAndOnlyForARequestThatMatches)
{
    TAppServicesScope scope;
    QStringList handedOver;
    scope.services().handleProtocolUri = [&](const QString& value) { handedOver.append(value); };
    PendingProtocolRequests().clear();
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    ExpectProtocolUri(QStringLiteral("auth"), QStringLiteral("/callback"), QStringLiteral("s3cret"), 60000);

    struct TCase
    {
        const char* uri;
        bool taken;
    };
    const TCase cases[] = {
        {"net-halvorn-korvanezentho://auth/other?state=s3cret", false},
        {"net-halvorn-korvanezentho://other/callback?state=s3cret", false},
        {"net-halvorn-korvanezentho://auth/callback?state=wrong", false},
        {"net-halvorn-korvanezentho://auth/callback", false},
        {"net-halvorn-korvanezentho://auth/callback?code=1&state=s3cret", true},
        {"net-halvorn-korvanezentho://auth/callback?code=1&state=s3cret", false}, // consumed
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AcceptProtocolUri(QString::fromLatin1(c.uri), now), c.taken) << c.uri;
    EXPECT_EQ(handedOver, QStringList{"net-halvorn-korvanezentho://auth/callback?code=1&state=s3cret"});

    // An expired request takes nothing.
    ExpectProtocolUri(QStringLiteral("auth"), QStringLiteral("/callback"), QString(), 1000);
    EXPECT_FALSE(AcceptProtocolUri(QStringLiteral("net-halvorn-korvanezentho://auth/callback"), now + 5000));
    EXPECT_TRUE(PendingProtocolRequests().isEmpty());
}

TEST(ProtocolUri, LogsNeverShowTheURIOrAQuery)
{
    struct TCase
    {
        const char* argument;
        const char* logged;
    };
    const TCase cases[] = {
        {"--protocol-uri=net-halvorn-korvanezentho://auth/cb?code=1", "--protocol-uri=[withheld]"},
        {"net-halvorn-korvanezentho://auth/cb?code=1", "[withheld]"},
        {"https://example.org/a?token=1", "https://example.org/a?[withheld]"},
        {"/music/a?.wav", "/music/a?.wav"},
        {"--quit", "--quit"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LoggableArgument(QString::fromLatin1(c.argument)), QString::fromLatin1(c.logged)) << c.argument;
    EXPECT_EQ(LoggableArguments({"--protocol-uri", "anything?at=all", "/a.wav"}),
              (QStringList{"--protocol-uri", "[withheld]", "/a.wav"}));
}
