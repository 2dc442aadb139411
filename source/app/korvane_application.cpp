#include "source/app/korvane_application.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_message_handler.h"
#include "foundation/logging/scoped_log.h"
#include "lib.qtx/source/application/command_line_parser.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/test_mode.h"
#include "source/app/command_line_switches.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cstdio>

namespace {

// Handed-off messages start with this, so that a text of another sender is
// never taken for an argument list.
const QString kMessagePrefix = QStringLiteral("KZ-ARGS:");

void WriteStandardError(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// A path as the running executable would be named: native separators,
// doubled separators folded. Compared case-sensitively, as paths are here.
QString ComparablePath(const QString& path)
{
    QString text = QDir::fromNativeSeparators(path);
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    const QFileInfo info(text);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(text) : canonical;
}

} // namespace

TKorvaneApplication* TheKorvaneApplication()
{
    return qobject_cast<TKorvaneApplication*>(TheApplication());
}

TKorvaneApplication::TKorvaneApplication(const TStartupOptions& options, int& argc, char** argv)
    : TApplication(options, argc, argv)
{
}

TKorvaneApplication::~TKorvaneApplication() = default;

void TKorvaneApplication::PostCtorInit()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneApplication::PostCtorInit");
    TApplication::PostCtorInit();
}

void TKorvaneApplication::PreDtorDeinit()
{
    const TScopedLogMarker marker(LogQuitting(), "TKorvaneApplication::PreDtorDeinit");
    qCInfo(LogQuitting) << "PreDtorDeinit 1";
    m_masterTimer.stop();
    qCInfo(LogQuitting) << "PreDtorDeinit 2";
    TApplication::PreDtorDeinit();
    qCInfo(LogQuitting) << "PreDtorDeinit 3";
}

void TKorvaneApplication::startRunning()
{
    if (m_running)
        return;
    m_running = true;
    m_masterTimer.start();
}

QString TKorvaneApplication::EncodeArgumentMessage(const QStringList& arguments)
{
    return kMessagePrefix
        + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
}

QStringList TKorvaneApplication::DecodeArgumentMessage(const QString& message)
{
    if (!message.startsWith(kMessagePrefix))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(kMessagePrefix.size()).toUtf8());
    if (!document.isArray())
        return {};
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return {};
        arguments.append(value.toString());
    }
    return arguments;
}

QStringList TKorvaneApplication::messageArguments(const QStringList& arguments) const
{
    QStringList kept;
    const QString executable = ComparablePath(QCoreApplication::applicationFilePath());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument == QLatin1String("--oneShot"))
            continue;
        if (i == 0 && ComparablePath(argument) == executable)
            continue;
        kept.append(argument);
    }
    return kept;
}

ECommandLineResults TKorvaneApplication::preProcessCommandLine(const QStringList& arguments)
{
    qCInfo(LogCommandLine) << "preProcessCommandLine";
    QStringList all = arguments;
    if (all.isEmpty()) {
        // The first process argument is always the program itself, however
        // it was typed.
        all = QCoreApplication::arguments();
        if (!all.isEmpty())
            all.removeFirst();
    }
    qCInfo(LogCommandLine).noquote() << QStringLiteral("%1 arguments").arg(all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!all[i].isEmpty())
            qCInfo(LogCommandLine).noquote() << QStringLiteral("arg(%1) -> %2").arg(i).arg(all[i]);
    }
    m_pendingArguments = messageArguments(all);

    if (TSingleApplication::isRunning()) {
        qCInfo(LogCommandLine) << "Korvane instance already running";
        qCInfo(LogCommandLine) << "Message to forward:" << m_pendingArguments;
        if (HeadlessRun) {
            qCInfo(LogCommandLine) << "New Korvane instance starting...";
            return kCommandLineGoOn;
        }
        qCInfo(LogCommandLine) << "Message to send" << m_pendingArguments;
        if (sendMessage(EncodeArgumentMessage(m_pendingArguments), 10000)) {
            qCInfo(LogCommandLine) << "Message sent";
            if (canRunMultipleInstances() && m_pendingArguments.isEmpty() && m_displayAvailable
                && AskOkCancel(tr("An instance of $APP_NAME$ is already running. Are you sure you want to launch "
                                  "another instance?"),
                               0)) {
                m_additionalInstance = true;
                qCInfo(LogCommandLine) << "New Korvane instance starting...";
                return kCommandLineGoOn;
            }
            m_startupExitCode = 0;
        } else {
            qCInfo(LogCommandLine) << "Message could NOT be sent";
            WriteStandardError(tr("The command line could not be handed over to the running instance."));
            m_startupExitCode = 1;
        }
        qCInfo(LogCommandLine) << "Exiting Korvane now";
        return kCommandLineStop;
    }

    qCInfo(LogCommandLine) << "No Korvane already running";
    m_earlyPass = true;
    const QStringList kept = m_pendingArguments;
    ECommandLineResults result = kCommandLineGoOn;
    {
        // The user reads the outcome once, plainly, from the handlers; the
        // log lines of the check go to the log files only.
        const TDebuggerOutputMute quiet;
        result = interpretCommandLineTokens(m_pendingArguments);
    }
    m_pendingArguments = kept; // the late pass reads them again
    m_earlyPass = false;
    m_startupExitCode = result == kCommandLineError ? 1 : 0;
    return result;
}

ECommandLineResults TKorvaneApplication::interpretCommandLineTokens(const QStringList& tokens)
{
    qCInfo(LogCommandLine) << "interpretCommandLineTokens" << tokens;
    if (tokens.isEmpty())
        return kCommandLineGoOn;
    if (!m_parser) {
        m_parser = new TCommandLineParser({}, this);
        m_parser->setEntries(kCommandLineSwitches);
        // "--help" prints the usage and ends the start with exit code 0.
        m_parser->setHelpEnabled(true);
        m_parser->setVersionEnabled(false);
        connect(m_parser, &TCommandLineParser::signalStartParsing, this,
                &TKorvaneApplication::_onStartParsingCommandLine);
        connect(m_parser, &TCommandLineParser::signalEndSuccessfulParsing, this,
                &TKorvaneApplication::_onCommandLineSuccessfulParsingEnd);
        connect(m_parser, &TCommandLineParser::signalSwitchFound, this,
                &TKorvaneApplication::_commandLineSwitchFound);
        connect(m_parser, &TCommandLineParser::signalParameterFound, this,
                &TKorvaneApplication::_commandLineParameterFound);
        connect(m_parser, &TCommandLineParser::signalTaglessParameterFound, this,
                &TKorvaneApplication::_onCommandLineTaglessParameterFound);
        connect(m_parser, &TCommandLineParser::signalAllTaglessParameterFound, this,
                &TKorvaneApplication::_onAllCommandLineTaglessParameterFound);
        connect(m_parser, &TCommandLineParser::signalParseError, this,
                &TKorvaneApplication::_onCommandLineParseError);
    }
    m_parser->setArguments(tokens);
    return m_parser->parse();
}

void TKorvaneApplication::_processPendingCommandLine()
{
    const QStringList arguments = std::exchange(m_pendingArguments, QStringList());
    if (!arguments.isEmpty())
        interpretCommandLineTokens(arguments);
}

void TKorvaneApplication::_LastWindowClosed()
{
    requestExit();
}

void TKorvaneApplication::_QuitSignalReceived(int signalNumber)
{
    qCInfo(LogQuitting).noquote() << QStringLiteral("Quit requested by signal %1").arg(signalNumber);
    requestExit();
}

void TKorvaneApplication::requestExit()
{
    qCInfo(LogQuitting) << "Exit requested";
    initiateIrreversibleQuitting();
    QCoreApplication::quit();
}

void TKorvaneApplication::_onStartParsingCommandLine()
{
    qCInfo(LogCommandLine) << "_onStartParsingCommandLine" << "Early" << m_earlyPass;
    m_drovarnContext = false;
}

void TKorvaneApplication::_onCommandLineSuccessfulParsingEnd()
{
    qCInfo(LogCommandLine) << "_onCommandLineSuccessfulParsingEnd" << "Early" << m_earlyPass;
    m_drovarnContext = false;
}

void TKorvaneApplication::_commandLineSwitchFound(const QString& name, ECommandLineResults*)
{
    qCInfo(LogCommandLine) << "_commandLineSwitchFound" << "Early" << m_earlyPass << name;
    if (m_earlyPass)
        return;
    if (name == QLatin1String("xjex"))
        m_drovarnContext = true;
    else if (name == QLatin1String("quit"))
        requestExit();
}

void TKorvaneApplication::_commandLineParameterFound(const QString& name, const QVariant& value,
                                                     ECommandLineResults* result)
{
    qCInfo(LogCommandLine) << "_commandLineParameterFound" << "Early" << m_earlyPass << name << value;
    if (m_earlyPass && name == QLatin1String("serviceLaunch")
        && value.toString().compare(QLatin1String("alone"), Qt::CaseInsensitive) != 0)
        *result = kCommandLineError;
}

void TKorvaneApplication::_onCommandLineTaglessParameterFound(const QString& name, const QVariant& value)
{
    qCInfo(LogCommandLine) << "_onCommandLineTaglessParameterFound" << "Early" << m_earlyPass << name << value;
}

void TKorvaneApplication::_onAllCommandLineTaglessParameterFound(const QStringList& files)
{
    qCInfo(LogCommandLine) << "_onAllCommandLineTaglessParameterFound" << "Drovarn Context:" << m_drovarnContext
                           << files;
}

void TKorvaneApplication::_onCommandLineParseError(const QString& text)
{
    qCWarning(LogCommandLine).noquote() << "Command line error:" << text;
    m_lastParseError = text;
    if (m_earlyPass) {
        WriteStandardError(tr("Command line error") + QLatin1String(": ") + text);
        return;
    }
    // The text quotes arguments as typed: escaped, so that none is read as markup.
    ShowWarningMessage(HtmlBold(tr("Command line error")) + QLatin1String("<br><br>") + text.toHtmlEscaped());
}
