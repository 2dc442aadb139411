#include "lib.qtx/source/application/command_line_parser.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMap>

#include <atomic>
#include <cstdio>

namespace {

// One warning per place and process in "Log.NoGoZone": "parse (line)".
template <int Line>
void WarnOncePerProcess()
{
    static std::atomic_flag warned = ATOMIC_FLAG_INIT;
    if (!warned.test_and_set())
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("parse", Line);
}

bool IsMandatory(const TCommandLineEntry& entry)
{
    return entry.flags & TCommandLineEntry::Mandatory;
}

void MarkGiven(TCommandLineEntry& entry)
{
    entry.flags = (entry.flags & ~TCommandLineEntry::Mandatory) | TCommandLineEntry::Optional;
}

TCommandLineEntry BuiltInSwitch(char shortName, const char* longName, const char* description)
{
    return TCommandLineEntry{TCommandLineEntry::Switch, QChar::fromLatin1(shortName), QString::fromLatin1(longName),
                             QString::fromLatin1(description), TCommandLineEntry::Optional};
}

const QString kHelpName = QStringLiteral("help");
const QString kVersionName = QStringLiteral("version");

// Everything one parse builds; the declared entries are copied so that the
// flags it changes never reach them.
struct TParseState
{
    QList<TCommandLineEntry> entries;
    QMap<QString, qsizetype> shortIndex; // sorted: the order of the mandatory check
    QHash<QString, qsizetype> longIndex;
    QList<qsizetype> taglessQueue;
    QStringList switchOrder;
    QHash<QString, int> switchCounts;
    QStringList parameterOrder;
    QHash<QString, QStringList> parameterValues;
    QStringList collectedTagless;

    void index(qsizetype i)
    {
        const TCommandLineEntry& entry = entries[i];
        if (entry.type == TCommandLineEntry::TaglessParameter) {
            taglessQueue.append(i);
        } else if (!entry.shortName.isNull()) {
            if (shortIndex.contains(QString(entry.shortName)))
                WarnOncePerProcess<__LINE__>();
            shortIndex.insert(QString(entry.shortName), i);
        }
        if (entry.longName.isEmpty())
            WarnOncePerProcess<__LINE__>();
        if (longIndex.contains(entry.longName))
            WarnOncePerProcess<__LINE__>();
        longIndex.insert(entry.longName, i);
    }

    // A built-in switch takes over its keys without a warning.
    void indexBuiltIn(const TCommandLineEntry& entry)
    {
        entries.append(entry);
        shortIndex.insert(QString(entry.shortName), entries.size() - 1);
        longIndex.insert(entry.longName, entries.size() - 1);
    }

    void markGiven(const TCommandLineEntry& found)
    {
        if (!found.shortName.isNull()) {
            if (const auto it = shortIndex.constFind(QString(found.shortName)); it != shortIndex.cend())
                MarkGiven(entries[*it]);
        }
        if (const auto it = longIndex.constFind(found.longName); it != longIndex.cend())
            MarkGiven(entries[*it]);
    }
};

} // namespace

TCommandLineParser::TCommandLineParser(const QStringList& arguments, QObject* parent)
    : QObject(parent)
    , m_arguments(arguments)
{
}

void TCommandLineParser::setEntries(const TCommandLineDeclaration* table)
{
    m_entries.clear();
    for (const TCommandLineDeclaration* row = table; row && row->type != TCommandLineEntry::None; ++row) {
        m_entries.append(TCommandLineEntry{row->type, QChar::fromLatin1(row->shortName),
                                           QString::fromLatin1(row->longName),
                                           QString::fromLatin1(row->description), row->flags});
    }
}

ECommandLineResults TCommandLineParser::parse()
{
    TScopedLogMarker marker(LogCommandLine(), "TCommandLineParser::parse");
    qCInfo(LogCommandLine) << "Arguments" << m_arguments;
    emit signalStartParsing();

    TParseState state;
    state.entries = m_entries;
    for (qsizetype i = 0; i < state.entries.size(); ++i)
        state.index(i);
    if (m_helpEnabled)
        state.indexBuiltIn(BuiltInSwitch('h', "help", "Display this help and exit"));
    if (m_versionEnabled)
        state.indexBuiltIn(BuiltInSwitch('V', "version", "Display version and exit"));

    const auto fail = [this](const QString& message) {
        emit signalParseError(message);
        return kCommandLineError;
    };

    for (qsizetype a = 0; a < m_arguments.size(); ++a) {
        const QString& argument = m_arguments[a];
        const bool isLong = argument.startsWith(QLatin1String("--"));
        if (!isLong && !argument.startsWith(QLatin1Char('-'))) {
            if (state.taglessQueue.isEmpty()) {
                WarnOncePerProcess<__LINE__>();
                return fail(tr("Unknown parameter: \"%1\"").arg(argument));
            }
            TCommandLineEntry& entry = state.entries[state.taglessQueue.front()];
            if (IsMandatory(entry))
                MarkGiven(entry);
            emit signalTaglessParameterFound(entry.longName, QVariant(argument));
            if (entry.flags & TCommandLineEntry::Repeatable)
                state.collectedTagless.append(argument);
            else
                state.taglessQueue.removeFirst();
            continue;
        }

        const QString rest = argument.mid(isLong ? 2 : 1);
        const qsizetype equals = rest.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? rest : rest.left(equals);
        // Short names are never combined: "-ab" is the short key "ab".
        const qsizetype found = isLong ? state.longIndex.value(key, -1) : state.shortIndex.value(key, -1);
        if (found < 0) {
            WarnOncePerProcess<__LINE__>();
            return fail(tr("Unknown option: \"%1\"").arg(argument));
        }
        const TCommandLineEntry entry = state.entries[found];
        const bool repeatable = entry.flags & TCommandLineEntry::Repeatable;
        if (entry.type == TCommandLineEntry::Switch) {
            // A value after "=" is ignored.
            int& count = state.switchCounts[entry.longName];
            if (count == 0)
                state.switchOrder.append(entry.longName);
            count = repeatable ? count + 1 : 1;
        } else {
            QString value;
            if (equals >= 0) {
                value = rest.mid(equals + 1);
            } else if (a + 1 < m_arguments.size() && !m_arguments[a + 1].startsWith(QLatin1Char('-'))) {
                value = m_arguments[++a];
            } else {
                WarnOncePerProcess<__LINE__>();
                return fail(tr("Parameter \"%1\" needs a value").arg(argument));
            }
            if (!state.parameterValues.contains(entry.longName))
                state.parameterOrder.append(entry.longName);
            QStringList& values = state.parameterValues[entry.longName];
            if (!repeatable)
                values.clear();
            values.append(value);
        }
        if (IsMandatory(entry))
            state.markGiven(entry);
    }

    // Help and version win over everything else, missing entries included.
    for (const QString& name : std::as_const(state.switchOrder)) {
        if (m_helpEnabled && name == kHelpName) {
            showHelp();
            return kCommandLineStop;
        }
        if (m_versionEnabled && name == kVersionName) {
            showVersion();
            return kCommandLineStop;
        }
    }

    for (const qsizetype i : std::as_const(state.taglessQueue)) {
        if (IsMandatory(state.entries[i])) {
            WarnOncePerProcess<__LINE__>();
            return fail(tr("Mandatory parameter \"%1\" is missing").arg(state.entries[i].longName));
        }
    }

    const auto missing = [&](const TCommandLineEntry& entry) {
        WarnOncePerProcess<__LINE__>();
        return fail(entry.type == TCommandLineEntry::Switch ? tr("Switch %1 is mandatory").arg(entry.longName)
                                                            : tr("Parameter %1 is mandatory").arg(entry.longName));
    };
    for (const qsizetype i : std::as_const(state.shortIndex)) {
        if (IsMandatory(state.entries[i]))
            return missing(state.entries[i]);
    }
    // Then those without a short name, in declaration order.
    for (const TCommandLineEntry& entry : std::as_const(state.entries)) {
        if (entry.type != TCommandLineEntry::TaglessParameter && IsMandatory(entry))
            return missing(entry);
    }

    for (const QString& name : std::as_const(state.switchOrder)) {
        for (int n = state.switchCounts.value(name); n > 0; --n) {
            ECommandLineResults r = kCommandLineGoOn;
            emit signalSwitchFound(name, &r);
            if (r == kCommandLineError) {
                WarnOncePerProcess<__LINE__>();
                return fail(tr("Parse error with %1").arg(name));
            }
        }
    }

    for (const QString& name : std::as_const(state.parameterOrder)) {
        for (const QString& value : state.parameterValues.value(name)) {
            ECommandLineResults r = kCommandLineGoOn;
            emit signalParameterFound(name, QVariant(value), &r);
            if (r == kCommandLineError) {
                WarnOncePerProcess<__LINE__>();
                return fail(tr("Parse error with %1").arg(value));
            }
            if (r & kCommandLineStop)
                return r;
        }
    }

    if (!state.collectedTagless.isEmpty())
        emit signalAllTaglessParameterFound(state.collectedTagless);
    emit signalEndSuccessfulParsing();
    return kCommandLineGoOn;
}

QString TCommandLineParser::versionText() const
{
    QString text = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    const QString domain = QCoreApplication::organizationDomain();
    const QString organisation = QCoreApplication::organizationName();
    if (!domain.isEmpty() || !organisation.isEmpty())
        text += QLatin1String(" - ") + domain + QLatin1Char(' ') + organisation;
    text += QLatin1Char('\n');
    return text;
}

QString TCommandLineParser::programName() const
{
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!name.isEmpty())
            return name;
    }
    return QCoreApplication::applicationName();
}

QString TCommandLineParser::helpText() const
{
    QString text = versionText() + QLatin1Char('\n');
    text += QLatin1String("Usage:\n   ") + programName() + QLatin1String(" [switches] [options]");
    for (const TCommandLineEntry& entry : m_entries) {
        if (entry.type == TCommandLineEntry::Parameter && IsMandatory(entry)) {
            text += QLatin1String(" --") + entry.longName + QLatin1String("=<val>");
        } else if (entry.type == TCommandLineEntry::TaglessParameter) {
            const bool optional = entry.flags & TCommandLineEntry::Optional;
            text += QLatin1Char(' ');
            if (optional)
                text += QLatin1Char('[');
            text += entry.longName;
            if (entry.flags & TCommandLineEntry::Repeatable)
                text += QLatin1String(" [") + entry.longName + QLatin1String(" [...]]");
            if (optional)
                text += QLatin1Char(']');
        }
    }
    text += QLatin1String("\n\nOptions:\n");

    QStringList columns;
    qsizetype width = 0;
    for (const TCommandLineEntry& entry : m_entries) {
        QString column;
        if (entry.type == TCommandLineEntry::TaglessParameter) {
            column = entry.longName;
        } else {
            if (!entry.shortName.isNull())
                column = QLatin1Char('-') + QString(entry.shortName) + QLatin1Char(',');
            column += QLatin1String("--") + entry.longName;
            if (entry.type == TCommandLineEntry::Parameter)
                column += QLatin1String("=<val>");
        }
        width = std::max(width, column.size());
        columns.append(column);
    }
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        text += QLatin1String("  ") + columns[i].leftJustified(width + 2) + m_entries[i].description + QLatin1Char('\n');
    return text;
}

void TCommandLineParser::showHelp() const
{
    std::fputs(helpText().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void TCommandLineParser::showVersion() const
{
    std::fputs(versionText().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
