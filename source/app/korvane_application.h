#pragma once

// TKorvaneApplication: the program's one application object. This is its
// start-up core: the command line with its two passes (an early pass right
// after construction that only checks and records, a late pass once the
// program runs), the hand-off to a running instance, the running state with
// the master timer, and the hooks around the global services.
//
// The command line is kept as a list from the process arguments to the
// parser and to another instance: no argument is ever joined into a text
// and split again, so none can turn into a switch or a second file.
//
// Main thread only.

#include "foundation/tasks/master_timer.h"
#include "lib.qtx/source/application/application.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TCommandLineParser;

class TKorvaneApplication : public TApplication
{
    Q_OBJECT

public:
    TKorvaneApplication(const TStartupOptions& options, int& argc, char** argv);
    ~TKorvaneApplication() override;

    void PostCtorInit() override;
    void PreDtorDeinit() override;

    // The single-instance test and the early pass over arguments (the
    // process arguments without the program path when empty). Bit 2 of the
    // result ends the start-up; the exit code says why (startupExitCode).
    ECommandLineResults preProcessCommandLine(const QStringList& arguments);
    // Parses tokens (no program path) with the program's switch table.
    ECommandLineResults interpretCommandLineTokens(const QStringList& tokens);
    // 0 after a hand-off, help or a stop; 1 after a command-line error or a
    // hand-off that failed.
    int startupExitCode() const { return m_startupExitCode; }

    // The running flag and the master timer; a second call does nothing.
    void startRunning();
    bool isRunning() const { return m_running; }
    TMasterTimer& masterTimer() { return m_masterTimer; }

    // False when the program has no display to show windows on (it runs on
    // the offscreen platform only to answer its command line): no question
    // is asked then, since nobody could answer it.
    void setDisplayAvailable(bool available) { m_displayAvailable = available; }
    bool isDisplayAvailable() const { return m_displayAvailable; }

    void setEditionSuffix(const QByteArray& suffix) { m_editionSuffix = suffix; }
    const QByteArray& editionSuffix() const { return m_editionSuffix; }

    // The arguments the late pass will read.
    const QStringList& pendingArguments() const { return m_pendingArguments; }
    bool isEarlyPass() const { return m_earlyPass; }

    // Encodes an argument list as one message for the running instance and
    // back; decoding anything but such a message gives an empty list.
    static QString EncodeArgumentMessage(const QStringList& arguments);
    static QStringList DecodeArgumentMessage(const QString& message);

public slots:
    // The late pass: interprets the pending arguments once.
    void _processPendingCommandLine();
    void _LastWindowClosed();
    // SIGTERM, SIGINT or SIGHUP: the same quit as the "quit" switch.
    void _QuitSignalReceived(int signalNumber);

private slots:
    void _onStartParsingCommandLine();
    void _onCommandLineSuccessfulParsingEnd();
    void _commandLineSwitchFound(const QString& name, ECommandLineResults* result);
    void _commandLineParameterFound(const QString& name, const QVariant& value, ECommandLineResults* result);
    void _onCommandLineTaglessParameterFound(const QString& name, const QVariant& value);
    void _onAllCommandLineTaglessParameterFound(const QStringList& files);
    void _onCommandLineParseError(const QString& text);

private:
    // The arguments as the process received them, minus the program path,
    // empty ones and "--oneShot".
    QStringList messageArguments(const QStringList& arguments) const;
    void requestExit();

    TCommandLineParser* m_parser = nullptr;
    TMasterTimer m_masterTimer;
    QStringList m_pendingArguments;
    QString m_lastParseError;
    QByteArray m_editionSuffix;
    int m_startupExitCode = 0;
    bool m_earlyPass = false;
    bool m_drovarnContext = false;
    bool m_running = false;
    bool m_additionalInstance = false;
    bool m_displayAvailable = true;
};

TKorvaneApplication* TheKorvaneApplication();
