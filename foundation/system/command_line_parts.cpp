#include "foundation/system/command_line_parts.h"

namespace {

bool IsArgumentSeparator(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

QList<QByteArray> SplitCommandLine(const char* commandLine)
{
    QList<QByteArray> arguments;
    const char* p = commandLine;
    if (!p)
        return arguments;
    for (;;) {
        while (IsArgumentSeparator(*p))
            ++p;
        if (*p == '\0')
            break;
        QByteArray argument;
        bool quoted = false;
        while (*p != '\0' && (quoted || !IsArgumentSeparator(*p))) {
            if (*p == '\\') {
                qsizetype n = 0;
                while (p[n] == '\\')
                    ++n;
                if (p[n] != '"') {
                    argument.append(p, n);
                    p += n;
                    continue;
                }
                argument.append(QByteArray(n / 2, '\\'));
                p += n;
                if (n % 2 != 0) {
                    argument.append('"');
                    ++p;
                }
                // With an even count the quote is a quoting mark, taken below.
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {
                    argument.append('"');
                    p += 2;
                    quoted = false;
                    continue;
                }
                quoted = !quoted;
                ++p;
                continue;
            }
            argument.append(*p++);
        }
        arguments.append(argument);
    }
    return arguments;
}

TCommandLineParts::TCommandLineParts(const char* commandLine)
    : rawArguments(SplitCommandLine(commandLine))
{
    for (const QByteArray& argument : rawArguments) {
        if (!argument.startsWith('-'))
            arguments.append(QString::fromLatin1(argument));
        else if (argument.indexOf('=', 1) >= 0)
            valueOptions.append(QString::fromLatin1(argument.mid(1)));
        else
            switches.append(QString::fromLatin1(argument.mid(1)));
    }
}
