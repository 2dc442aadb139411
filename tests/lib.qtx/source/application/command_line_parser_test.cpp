#include "lib.qtx/source/application/command_line_parser.h"

#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <map>
#include <string>
#include <vector>

namespace {

using TEvents = std::vector<std::string>;
using E = TCommandLineEntry;

const TCommandLineDeclaration kTable[] = {
    {E::Switch, 'q', "quit", "Quit", E::Optional},
    {E::Switch, 'r', "repeat", "Repeat", E::Optional | E::Repeatable},
    {E::Parameter, 'y', "layout", "Apply a layout", E::Optional},
    {E::Parameter, 't', "test", "A test", E::Optional | E::Repeatable},
    {E::TaglessParameter, 0, "file", "File to open", E::Optional | E::Repeatable},
    {E::None, 0, nullptr, nullptr, 0},
};

// One tagless entry that takes a single argument.
const TCommandLineDeclaration kSingleFileTable[] = {
    {E::TaglessParameter, 0, "file", "File", E::Optional},
    {E::None, 0, nullptr, nullptr, 0},
};

const TCommandLineDeclaration kMandatoryTable[] = {
    {E::Switch, 'z', "zap", "Zap", E::Mandatory},
    {E::Parameter, 'b', "out", "Output", E::Mandatory},
    {E::TaglessParameter, 0, "input", "Input", E::Mandatory},
    {E::None, 0, nullptr, nullptr, 0},
};

std::string Text(const QString& text)
{
    return text.toStdString();
}

// Records every signal as a line and answers switches and options from a
// table of answers by name.
class TRecorder
{
public:
    TRecorder(TCommandLineParser& parser, std::map<std::string, int> answers = {})
        : m_answers(std::move(answers))
    {
        QObject::connect(&parser, &TCommandLineParser::signalStartParsing, [this] { events.push_back("start"); });
        QObject::connect(&parser, &TCommandLineParser::signalEndSuccessfulParsing,
                         [this] { events.push_back("end"); });
        QObject::connect(&parser, &TCommandLineParser::signalSwitchFound,
                         [this](const QString& name, ECommandLineResults* r) {
                             events.push_back("switch:" + Text(name));
                             *r = answer(name);
                         });
        QObject::connect(&parser, &TCommandLineParser::signalParameterFound,
                         [this](const QString& name, const QVariant& value, ECommandLineResults* r) {
                             EXPECT_EQ(value.typeId(), QMetaType::QString);
                             events.push_back("param:" + Text(name) + "=" + Text(value.toString()));
                             *r = answer(name);
                         });
        QObject::connect(&parser, &TCommandLineParser::signalTaglessParameterFound,
                         [this](const QString& name, const QVariant& value) {
                             events.push_back("tagless:" + Text(name) + "=" + Text(value.toString()));
                         });
        QObject::connect(&parser, &TCommandLineParser::signalParseError,
                         [this](const QString& error) { events.push_back("error:" + Text(error)); });
        QObject::connect(&parser, &TCommandLineParser::signalAllTaglessParameterFound,
                         [this](const QStringList& strings) {
                             events.push_back("all:" + Text(strings.join(QLatin1Char(','))));
                         });
    }

    TEvents events;

private:
    ECommandLineResults answer(const QString& name) const
    {
        const auto it = m_answers.find(Text(name));
        return ECommandLineResults(it == m_answers.end() ? 0 : it->second);
    }

    std::map<std::string, int> m_answers;
};

struct TParseCase
{
    const char* name;
    const TCommandLineDeclaration* table;
    QStringList arguments;
    std::map<std::string, int> answers;
    int result;
    TEvents events;
};

void PrintTo(const TParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineParse : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(CommandLineParse, SignalsAndResult)
{
    const TParseCase& c = GetParam();
    TCommandLineParser parser(c.arguments);
    parser.setEntries(c.table);
    TRecorder recorder(parser, c.answers);
    EXPECT_EQ(int(parser.parse()), c.result);
    EXPECT_EQ(recorder.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    ::testing::Values(
        TParseCase{"EmptyList", kTable, {}, {}, 0, {"start", "end"}},
        TParseCase{"DashAlone", kTable, {"-"}, {}, 3, {"start", "error:Unknown option: \"-\""}},
        TParseCase{"TwoDashesAlone", kTable, {"--"}, {}, 3, {"start", "error:Unknown option: \"--\""}},
        TParseCase{"ShortNamesAreNeverCombined", kTable, {"-qr"}, {}, 3, {"start", "error:Unknown option: \"-qr\""}},
        TParseCase{"UnknownLongOption", kTable, {"--quiet=1"}, {}, 3, {"start", "error:Unknown option: \"--quiet=1\""}},
        TParseCase{"NamesAreCaseSensitive", kTable, {"--Quit"}, {}, 3, {"start", "error:Unknown option: \"--Quit\""}},
        TParseCase{"EqualsWithNothingAfterIt", kTable, {"--layout="}, {}, 0, {"start", "param:layout=", "end"}},
        TParseCase{"ValueFromTheNextArgument", kTable, {"-y", "wide"}, {}, 0, {"start", "param:layout=wide", "end"}},
        TParseCase{"ANegativeNumberIsNoValue", kTable, {"--layout", "-5"}, {}, 3,
                   {"start", "error:Parameter \"--layout\" needs a value"}},
        TParseCase{"NoValueAtTheEnd", kTable, {"-q", "-y"}, {}, 3, {"start", "error:Parameter \"-y\" needs a value"}},
        TParseCase{"ARepeatedOptionKeepsItsLastValue", kTable, {"--layout=a", "-y", "b"}, {}, 0,
                   {"start", "param:layout=b", "end"}},
        TParseCase{"ARepeatableOptionKeepsEveryValue", kTable, {"-t", "a", "--test=b"}, {}, 0,
                   {"start", "param:test=a", "param:test=b", "end"}},
        TParseCase{"ARepeatedSwitchIsReportedOnce", kTable, {"-q", "--quit"}, {}, 0, {"start", "switch:quit", "end"}},
        TParseCase{"ARepeatableSwitchIsReportedEachTime", kTable, {"-r", "--repeat=x", "-r"}, {}, 0,
                   {"start", "switch:repeat", "switch:repeat", "switch:repeat", "end"}},
        TParseCase{"TaglessThenSwitchesThenOptions",
                   kTable,
                   {"--layout=a", "-r", "a.wav", "-q", "--repeat", "b.wav"},
                   {},
                   0,
                   {"start", "tagless:file=a.wav", "tagless:file=b.wav", "switch:repeat", "switch:repeat",
                    "switch:quit", "param:layout=a", "all:a.wav,b.wav", "end"}},
        TParseCase{"ATaglessEntryByItsLongNameIsAnOption", kTable, {"--file=x.wav"}, {}, 0,
                   {"start", "param:file=x.wav", "end"}},
        TParseCase{"ANonRepeatableTaglessEntryTakesOneArgument",
                   kSingleFileTable,
                   {"a.wav", "b.wav"},
                   {},
                   3,
                   {"start", "tagless:file=a.wav", "error:Unknown parameter: \"b.wav\""}},
        TParseCase{"OnlyRepeatableTaglessArgumentsAreCollected", kSingleFileTable, {"a.wav"}, {}, 0,
                   {"start", "tagless:file=a.wav", "end"}},
        TParseCase{"ASwitchAnswerOfTwoGoesOn", kTable, {"-q", "-y", "a"}, {{"quit", 2}}, 0,
                   {"start", "switch:quit", "param:layout=a", "end"}},
        TParseCase{"ASwitchAnswerOfThreeIsAnError", kTable, {"-q", "-r", "-y", "a"}, {{"quit", 3}}, 3,
                   {"start", "switch:quit", "error:Parse error with quit"}},
        TParseCase{"AnOptionAnswerOfTwoStops", kTable, {"-t", "a", "-t", "b", "c.wav"}, {{"test", 2}}, 2,
                   {"start", "tagless:file=c.wav", "param:test=a"}},
        TParseCase{"AnOptionAnswerIsReturnedAsGiven", kTable, {"-t", "a"}, {{"test", 6}}, 6,
                   {"start", "param:test=a"}},
        TParseCase{"AnOptionAnswerOfThreeNamesTheValue", kTable, {"-t", "a", "-y", "b"}, {{"test", 3}}, 3,
                   {"start", "param:test=a", "error:Parse error with a"}},
        TParseCase{"AMissingMandatoryTaglessEntryComesFirst", kMandatoryTable, {}, {}, 3,
                   {"start", "error:Mandatory parameter \"input\" is missing"}},
        TParseCase{"MandatoryEntriesByShortName", kMandatoryTable, {"in.wav"}, {}, 3,
                   {"start", "tagless:input=in.wav", "error:Parameter out is mandatory"}},
        TParseCase{"AMandatorySwitch", kMandatoryTable, {"in.wav", "--out=o"}, {}, 3,
                   {"start", "tagless:input=in.wav", "error:Switch zap is mandatory"}},
        TParseCase{"MandatoryEntriesGivenByEitherName", kMandatoryTable, {"in.wav", "-b", "o", "--zap"}, {}, 0,
                   {"start", "tagless:input=in.wav", "switch:zap", "param:out=o", "end"}},
        TParseCase{"HelpWinsOverMissingEntries", kMandatoryTable, {"-z", "--help"}, {}, 2, {"start"}},
        TParseCase{"VersionStopsToo", kTable, {"-q", "-V"}, {}, 2, {"start"}}),
    [](const ::testing::TestParamInfo<TParseCase>& info) { return std::string(info.param.name); });

// The application switches the built-in entries off: they are then unknown.
TEST(CommandLineParser, DisabledBuiltInSwitchesAreUnknown)
{
    for (const char* argument : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(argument);
        TCommandLineParser parser({QString::fromLatin1(argument)});
        parser.setEntries(kTable);
        parser.setHelpEnabled(false);
        parser.setVersionEnabled(false);
        TRecorder recorder(parser);
        EXPECT_EQ(parser.parse(), kCommandLineError);
        ASSERT_EQ(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events[1], "error:Unknown option: \"" + std::string(argument) + "\"");
    }
}

// A parse marks given entries in its own copies: the same parser reports a
// missing mandatory entry again on the next list.
TEST(CommandLineParser, AParseLeavesTheEntriesUntouched)
{
    TCommandLineParser parser({"in.wav", "-b", "o", "-z"});
    parser.setEntries(kMandatoryTable);
    EXPECT_EQ(parser.parse(), kCommandLineGoOn);
    for (const TCommandLineEntry& entry : parser.entries())
        EXPECT_EQ(entry.flags, int(E::Mandatory)) << Text(entry.longName);

    parser.setArguments({"in.wav", "-b", "o"});
    TRecorder recorder(parser);
    EXPECT_EQ(parser.parse(), kCommandLineError);
    EXPECT_EQ(recorder.events.back(), "error:Switch zap is mandatory");
}

TEST(CommandLineParser, SetEntriesReplacesTheDeclarationsUpToTheEnd)
{
    TCommandLineParser parser;
    parser.setEntries(kTable);
    parser.setEntries(kSingleFileTable);
    ASSERT_EQ(parser.entries().size(), 1);
    EXPECT_EQ(parser.entries()[0].longName, QStringLiteral("file"));
    EXPECT_TRUE(parser.entries()[0].shortName.isNull());
}

// Two declarations with the same key: the later one wins, and the
// inconsistency is logged once per process.
TEST(CommandLineParser, ALaterDeclarationReplacesAnEarlierOne)
{
    static const TCommandLineDeclaration table[] = {
        {E::Switch, 'a', "alpha", "First", E::Optional},
        {E::Parameter, 'a', "alpha", "Second", E::Optional},
        {E::None, 0, nullptr, nullptr, 0},
    };
    ExpectInFreshProcess([] {
        TLogCapture capture;
        TCommandLineParser parser({"-a", "v"});
        parser.setEntries(table);
        TRecorder recorder(parser);
        if (parser.parse() != kCommandLineGoOn)
            return std::string("parse failed");
        if (recorder.events != TEvents{"start", "param:alpha=v", "end"})
            return std::string("not the later entry");
        int warnings = 0;
        for (const TCapturedMessage& message : capture.take())
            warnings += message.category == "Log.NoGoZone" && message.text.startsWith(QStringLiteral("parse ("));
        if (warnings != 2)
            return "warnings: " + std::to_string(warnings);
        // Once per place and process.
        parser.parse();
        for (const TCapturedMessage& message : capture.take()) {
            if (message.category == "Log.NoGoZone")
                return std::string("warned again");
        }
        return std::string();
    });
}

class CommandLineTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = {QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                   QCoreApplication::organizationDomain(), QCoreApplication::organizationName()};
        QCoreApplication::setApplicationName(QStringLiteral("Korvane Zentho 12"));
        QCoreApplication::setApplicationVersion(QStringLiteral("12.0"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(m_saved[0]);
        QCoreApplication::setApplicationVersion(m_saved[1]);
        QCoreApplication::setOrganizationDomain(m_saved[2]);
        QCoreApplication::setOrganizationName(m_saved[3]);
    }

private:
    QStringList m_saved;
};

TEST_F(CommandLineTexts, VersionText)
{
    TCommandLineParser parser;
    EXPECT_EQ(Text(parser.versionText()), "Korvane Zentho 12 12.0 - example.org Halvorn\n");
    QCoreApplication::setOrganizationDomain(QString());
    QCoreApplication::setOrganizationName(QString());
    EXPECT_EQ(Text(parser.versionText()), "Korvane Zentho 12 12.0\n");
}

TEST_F(CommandLineTexts, HelpTextListsTheDeclaredEntries)
{
    static const TCommandLineDeclaration table[] = {
        {E::Switch, 'q', "quit", "Quit", E::Optional},
        {E::Parameter, 'o', "out", "Output folder", E::Mandatory},
        {E::Parameter, 0, "plain", "No short name", E::Optional},
        {E::TaglessParameter, 0, "file", "File to open", E::Optional | E::Repeatable},
        {E::TaglessParameter, 0, "mode", "Mode", E::Mandatory},
        {E::None, 0, nullptr, nullptr, 0},
    };
    TCommandLineParser parser;
    parser.setEntries(table);
    const std::string program = Text(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(Text(parser.helpText()),
              "Korvane Zentho 12 12.0 - example.org Halvorn\n"
              "\n"
              "Usage:\n"
              "   " + program + " [switches] [options] --out=<val> [file [file [...]]] mode\n"
              "\n"
              "Options:\n"
              "  -q,--quit       Quit\n"
              "  -o,--out=<val>  Output folder\n"
              "  --plain=<val>   No short name\n"
              "  file            File to open\n"
              "  mode            Mode\n");
}

TEST_F(CommandLineTexts, HelpGoesToStandardError)
{
    TCommandLineParser parser({QStringLiteral("--help")});
    parser.setEntries(kTable);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(parser.parse(), kCommandLineStop);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, Text(parser.helpText()));
}

} // namespace
