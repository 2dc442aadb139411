#pragma once

// TCommandLineParser turns an argument list into one Qt signal per switch,
// option value or tagless argument, in a fixed order: tagless arguments
// during the scan, then every switch, then every option value. Receivers
// answer through the result pointer, which lets them stop the parse. The
// parser knows nothing of what the arguments mean, and a parse never
// changes the declared entries, so one parser serves every command line of
// the run. Main thread; receivers are connected directly.

#include "lib.qtx/source/application/command_line_results.h"

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>

struct TCommandLineEntry
{
    enum EType : int32_t {
        None = 0, // ends a declaration table
        Switch = 1,
        Parameter = 2,        // takes a value: "--name=value", "--name value", "-n value"
        TaglessParameter = 3, // a positional argument without dashes
    };
    enum EFlag : int32_t {
        Mandatory = 1,
        Optional = 2,
        Repeatable = 4,
    };

    int32_t type = None;
    QChar shortName; // 0: none
    QString longName;
    QString description;
    int32_t flags = 0;
};

// One row of a static declaration table, in Latin-1; a row of type None
// ends the table.
struct TCommandLineDeclaration
{
    int32_t type;
    char shortName;
    const char* longName;
    const char* description;
    int32_t flags;
};

class TCommandLineParser : public QObject
{
    Q_OBJECT

public:
    // The arguments start with the first real argument: no program path.
    explicit TCommandLineParser(const QStringList& arguments = {}, QObject* parent = nullptr);

    // Replaces the declared entries with the rows of table up to the row of
    // type None.
    void setEntries(const TCommandLineDeclaration* table);
    const QList<TCommandLineEntry>& entries() const { return m_entries; }

    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    const QStringList& arguments() const { return m_arguments; }

    // The built-in "-h, --help" and "-V, --version" switches; both on after
    // construction.
    void setHelpEnabled(bool enabled) { m_helpEnabled = enabled; }
    bool helpEnabled() const { return m_helpEnabled; }
    void setVersionEnabled(bool enabled) { m_versionEnabled = enabled; }
    bool versionEnabled() const { return m_versionEnabled; }

    // 0 parsed; 2 help or version shown, or an option receiver asked to
    // stop (its answer is returned as given); 3 an error, reported through
    // signalParseError first.
    ECommandLineResults parse();

    QString versionText() const;
    QString helpText() const;
    // Write the texts to standard error in the local 8-bit encoding; the
    // process goes on.
    void showHelp() const;
    void showVersion() const;

signals:
    void signalStartParsing();
    void signalEndSuccessfulParsing();
    void signalSwitchFound(const QString& longName, ECommandLineResults* r);
    void signalParameterFound(const QString& longName, const QVariant& value, ECommandLineResults* r);
    void signalTaglessParameterFound(const QString& longName, const QVariant& value);
    void signalParseError(const QString& error);
    void signalAllTaglessParameterFound(const QStringList& strings);

private:
    QString programName() const;

    bool m_versionEnabled = true;
    bool m_helpEnabled = true;
    QStringList m_arguments;
    QList<TCommandLineEntry> m_entries;
};
