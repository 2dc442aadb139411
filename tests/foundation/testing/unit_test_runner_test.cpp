#include "foundation/testing/unit_test_runner.h"

#include "foundation/testing/unit_benchmark.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the fixtures did, in order.
std::vector<std::string> events;
int failingCheckLine = 0;

} // namespace

UNIT_TEST(RunnerPass, first)
{
    events.push_back("RunnerPass.first");
    UNIT_CHECK(1 + 1 == 2);
    UNIT_CHECK_EQUAL(std::string("ab"), std::string("a") + "b");
}

UNIT_TEST(RunnerPass, second)
{
    events.push_back("RunnerPass.second");
    UNIT_CHECK_CLOSE(0.1 + 0.2, 0.3);
}

UNIT_TEST(RunnerFail, passes)
{
    events.push_back("RunnerFail.passes");
    UNIT_CHECK(true);
}

UNIT_TEST(RunnerFail, fails)
{
    events.push_back("RunnerFail.fails");
    failingCheckLine = __LINE__ + 1;
    UNIT_CHECK_EQUAL(2 * 2, 5);
    events.push_back("RunnerFail.fails goes on");
    UNIT_CHECK_CLOSE_TOLERANCE(1.0, 1.05, 0.1);
}

UNIT_BENCHMARK(RunnerBench, loop)
{
    events.push_back("RunnerBench.loop");
}

UNIT_TEST(RunnerMixed, test)
{
    events.push_back("RunnerMixed.test");
}

UNIT_BENCHMARK(RunnerMixed, benchmark)
{
    events.push_back("RunnerMixed.benchmark");
}

UNIT_TEST(RunnerPercent, markup)
{
    UNIT_CHECK("100% %d %s {0}" == nullptr);
}

UNIT_TEST(RunnerThrow, throws)
{
    events.push_back("RunnerThrow.throws");
    throw std::runtime_error("lost device");
}

UNIT_TEST(RunnerThrow, after)
{
    events.push_back("RunnerThrow.after");
}

UNIT_TEST(RunnerSections, twoTopLevel)
{
    events.push_back("body");
    UNIT_SECTION("A")
    {
        events.push_back("A");
    }
    UNIT_SECTION("B")
    {
        events.push_back("B");
    }
}

UNIT_TEST(RunnerNested, leaves)
{
    UNIT_SECTION("A")
    {
        UNIT_SECTION("A1")
        {
            events.push_back("A1");
        }
        UNIT_SECTION("A2")
        {
            events.push_back("A2");
        }
    }
    UNIT_SECTION("B")
    {
        events.push_back("B");
    }
}

class THookedFixture : public UnitTest::AFixture
{
public:
    static void suiteSetUp() { events.push_back("suiteSetUp"); }
    static void suiteTearDown() { events.push_back("suiteTearDown"); }
    void setUp() override { events.push_back("setUp"); }
    void tearDown() override { events.push_back("tearDown"); }
};

UNIT_TEST_F(THookedFixture, RunnerHooks, one)
{
    events.push_back("one");
}

UNIT_TEST_F(THookedFixture, RunnerHooks, two)
{
    events.push_back("two");
}

class TBrokenSuiteFixture : public UnitTest::AFixture
{
public:
    static void suiteSetUp() { throw std::runtime_error("no device"); }
    static void suiteTearDown() { events.push_back("suiteTearDown"); }
};

UNIT_TEST_F(TBrokenSuiteFixture, RunnerBrokenSuite, never)
{
    events.push_back("never");
}

UNIT_TYPED_TEST(RunnerTyped, size, int, double)
{
    events.push_back("size " + std::to_string(sizeof(TypeParam)));
    UNIT_CHECK(sizeof(TypeParam) == 4);
}

double measuredSum = 0.0;
UnitTest::TMeasurement measurement;

UNIT_BENCHMARK(RunnerMeasure, sum)
{
    measurement = UnitTest::Measure("sum of squares", [] {
        double sum = 0.0;
        for (int i = 0; i < 64; ++i)
            sum += double(i) * i;
        UnitTest::KeepValue(sum);
        measuredSum = sum;
    });
}

namespace {

// A node whose callback registers a given number of failing cases.
int generatedFailures = 0;

class TFailingFixture : public UnitTest::AFixture
{
public:
    void run() override { UNIT_CHECK(false); }
};

void RegisterGeneratedFailures()
{
    for (int i = 0; i < generatedFailures; ++i) {
        UnitTest::RegisterTest("RunnerMany", ("case" + std::to_string(i)).c_str(), nullptr, nullptr,
                               std::make_unique<TFailingFixture>(), 0);
    }
}

UnitTest::TRegistrationNode generatedNode{"RunnerMany", "generated", &RegisterGeneratedFailures};
const bool generatedAdded = (UnitTest::AddRegistrationNode(&generatedNode), true);

// Suites of one name and two kinds, with markup characters in the names.
class TQuietFixture : public UnitTest::AFixture
{
public:
    void run() override {}
};

void RegisterOddNames()
{
    for (const char kind : {char(1), char(2)})
        UnitTest::RegisterTest("Odd <&\"> suite", "case <&\">", nullptr, nullptr, std::make_unique<TQuietFixture>(), kind);
}

UnitTest::TRegistrationNode oddNode{"RunnerOdd", "names", &RegisterOddNames};
const bool oddAdded = (UnitTest::AddRegistrationNode(&oddNode), true);

struct TRunOutput
{
    int code;
    std::string text;
};

TRunOutput RunWith(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"korvane", "--unit_test"});
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    events.clear();
    testing::internal::CaptureStdout();
    const int code = RunUnitTests(int(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout()};
}

int NodeCount()
{
    int count = 0;
    for (const UnitTest::TRegistrationNode* node = UnitTest::Runner().firstNode; node; node = node->next)
        ++count;
    return count;
}

struct TSelectionCase
{
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> events;
};

TEST(UnitTestRunnerTest, OptionsAndFiltersSelectTheCases)
{
    const std::vector<std::string> pass = {"RunnerPass.first", "RunnerPass.second"};
    const TSelectionCase cases[] = {
        {{"--filter", "RunnerPass"}, 0, pass},
        {{"--filter", "RunnerFail"}, 1, {"RunnerFail.passes", "RunnerFail.fails", "RunnerFail.fails goes on"}},
        {{"--filter", "RunnerPass.first"}, 0, {"RunnerPass.first"}},
        {{"--filter", "RunnerPass.?econd"}, 0, {"RunnerPass.second"}},
        {{"--filter", "RunnerPass.?"}, 0, {}},
        {{"--filter", "Runner*ass"}, 0, pass},
        {{"--filter", "runnerpass"}, 0, {}}, // letter case counts
        {{"--filter", "RunnerPas"}, 0, {}},  // the whole name must match
        {{"--filter", "NoSuchSuite", "RunnerPass"}, 0, pass},
        {{"RunnerPass", "--filter", "RunnerBench"}, 0, {}}, // only later arguments are filters
        {{"--filter", "RunnerMixed"}, 0, {"RunnerMixed.test"}},
        {{"--benchmarks", "--filter", "RunnerMixed"}, 0, {"RunnerMixed.benchmark"}},
        {{"--tests", "--benchmarks", "--filter", "RunnerMixed"}, 0, {"RunnerMixed.test", "RunnerMixed.benchmark"}},
        {{"--benchmarks", "--tests", "--filter", "RunnerMixed"}, 0, {"RunnerMixed.test", "RunnerMixed.benchmark"}},
        {{"--filter", "RunnerBench", "RunnerPass"}, 0, pass},
        {{"--filter", "RunnerThrow"}, 1, {"RunnerThrow.throws", "RunnerThrow.after"}},
    };
    for (const TSelectionCase& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        const TRunOutput output = RunWith(c.arguments);
        EXPECT_EQ(output.code, c.code);
        EXPECT_EQ(events, c.events);
    }
}

TEST(UnitTestRunnerTest, PassingRunPrintsItsProgressAndSummary)
{
    const TRunOutput output = RunWith({"--filter", "RunnerPass"});
    EXPECT_EQ(output.code, 0);
    const std::string& text = output.text;
    const QRegularExpression expected(QStringLiteral(
        "^Starting RunnerPass\n"
        "\tSetUp Test Case first\n\tOutcome: PASS \\([^)]+\\)\n"
        "\tSetUp Test Case second\n\tOutcome: PASS \\([^)]+\\)\n"
        "RunnerPass took [^\n]+\n"
        "\n2 tests done, with 3 checks in [^\n]+\n"
        "2 tests PASSED and (\\d+) ignored\n\n$"));
    const QRegularExpressionMatch match = expected.match(QString::fromStdString(text));
    ASSERT_TRUE(match.hasMatch()) << text;
    EXPECT_EQ(match.captured(1).toInt(), NodeCount() - 2); // every other node
}

// A run that selects nothing still says what its duration is counted in.
TEST(UnitTestRunnerTest, EmptyRunGivesTheUnitOfItsDuration)
{
    const TRunOutput output = RunWith({"--filter", "NoSuchSuite"});
    EXPECT_EQ(output.code, 0);
    EXPECT_NE(output.text.find("\n0 tests done, with 0 checks in 0 s\n"), std::string::npos) << output.text;
}

TEST(UnitTestRunnerTest, FailedCheckMarksTheCaseAndTheRunGoesOn)
{
    const TRunOutput output = RunWith({"--filter", "RunnerFail"});
    EXPECT_EQ(output.code, 1);
    const std::string& text = output.text;
    const std::string failure = "\tSetUp Test Case fails\nFAILED: 2 * 2 == 5 (line " + std::to_string(failingCheckLine) +
                                ")\n\n\tOutcome: FAIL (";
    EXPECT_NE(text.find(failure), std::string::npos) << text;
    EXPECT_NE(text.find("RunnerFail.fails failed\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("RunnerFail.passes failed"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2 tests done, with 3 checks in "), std::string::npos) << text;
    EXPECT_NE(text.find("1 tests passed, " + std::to_string(NodeCount() - 2) + " ignored and 1 tests FAILED\n\n"),
              std::string::npos)
        << text;
}

TEST(UnitTestRunnerTest, TextsArePrintedUnchanged)
{
    const TRunOutput output = RunWith({"--filter", "RunnerPercent"});
    EXPECT_EQ(output.code, 1);
    EXPECT_NE(output.text.find("FAILED: CHECK \"100% %d %s {0}\" == nullptr (line "), std::string::npos) << output.text;
}

TEST(UnitTestRunnerTest, ExceptionFailsItsCase)
{
    const TRunOutput output = RunWith({"--filter", "RunnerThrow"});
    EXPECT_EQ(output.code, 1);
    EXPECT_NE(output.text.find("FAILED: exception lost device\n"), std::string::npos) << output.text;
    EXPECT_NE(output.text.find("RunnerThrow.throws failed\n"), std::string::npos) << output.text;
    EXPECT_EQ(output.text.find("RunnerThrow.after failed"), std::string::npos) << output.text;
}

TEST(UnitTestRunnerTest, NoLogPrintsNothingButKeepsTheResult)
{
    const TRunOutput failing = RunWith({"--nolog", "--filter", "RunnerFail"});
    EXPECT_EQ(failing.code, 1);
    EXPECT_EQ(failing.text, "");
    const TRunOutput passing = RunWith({"--filter", "RunnerPass", "--nolog"});
    EXPECT_EQ(passing.code, 0);
    EXPECT_EQ(passing.text, "");
}

TEST(UnitTestRunnerTest, MinimalVerbosityKeepsOnlyTimesFailuresAndSummary)
{
    const TRunOutput output = RunWith({"--min_verbose", "--filter", "RunnerFail"});
    EXPECT_EQ(output.code, 1);
    const std::string& text = output.text;
    for (const char* absent : {"Starting", "SetUp Test Case", "Outcome"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    for (const char* present : {"FAILED: 2 * 2 == 5", "RunnerFail took ", "RunnerFail.fails failed\n", "tests done"})
        EXPECT_NE(text.find(present), std::string::npos) << present << "\n" << text;
}

TEST(UnitTestRunnerTest, FailureListStopsAfterTwentyLines)
{
    struct TCase
    {
        int failures;
        int listed;
        bool tooMany;
    };
    for (const TCase c : {TCase{19, 19, false}, TCase{20, 20, true}, TCase{23, 20, true}}) {
        SCOPED_TRACE(c.failures);
        generatedFailures = c.failures;
        const TRunOutput output = RunWith({"--min_verbose", "--filter", "RunnerMany"});
        generatedFailures = 0;
        EXPECT_EQ(output.code, 1);
        int listed = 0;
        for (size_t at = output.text.find("failed\n"); at != std::string::npos; at = output.text.find("failed\n", at + 1))
            ++listed;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(output.text.find("RunnerMany.case" + std::to_string(c.listed) + " failed"), std::string::npos);
        const size_t tooMany = output.text.find("RunnerMany.case19 failed\ntoo many failures\n");
        EXPECT_EQ(tooMany != std::string::npos, c.tooMany) << output.text;
        EXPECT_NE(output.text.find(std::to_string(c.failures) + " tests FAILED"), std::string::npos);
    }
}

TEST(UnitTestRunnerTest, TwoTopLevelSectionsRunInTwoPasses)
{
    RunWith({"--filter", "RunnerSections"});
    EXPECT_EQ(events, (std::vector<std::string>{"body", "A", "body", "B"}));
}

TEST(UnitTestRunnerTest, EveryLeafSectionRunsOnce)
{
    RunWith({"--filter", "RunnerNested"});
    EXPECT_EQ(events, (std::vector<std::string>{"A1", "A2", "B"}));
}

TEST(UnitTestRunnerTest, SuiteAndFixtureHooksRunAroundTheirCases)
{
    const TRunOutput output = RunWith({"--filter", "RunnerHooks"});
    EXPECT_EQ(output.code, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"suiteSetUp", "setUp", "one", "tearDown", "setUp", "two", "tearDown",
                                                "suiteTearDown"}));
}

TEST(UnitTestRunnerTest, FailedSuiteSetUpFailsItsCasesWithoutRunningThem)
{
    const TRunOutput output = RunWith({"--filter", "RunnerBrokenSuite"});
    EXPECT_EQ(output.code, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(output.text.find("FAILED: exception no device\n"), std::string::npos) << output.text;
    EXPECT_NE(output.text.find("RunnerBrokenSuite.never failed\n"), std::string::npos) << output.text;
}

TEST(UnitTestRunnerTest, TypedSuitesRunOncePerTypeUnderTheirTypeNames)
{
    UnitTest::RegisterTypeName(typeid(double), "Double");
    const TRunOutput output = RunWith({"--filter", "RunnerTyped"});
    EXPECT_EQ(output.code, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"size 4", "size 8"}));
    const std::string& text = output.text;
    for (const char* present : {"Starting RunnerTyped::int\n\tSetUp Test Case size for type: int\n",
                                "Starting RunnerTyped::Double\n\tSetUp Test Case size for type: Double\n",
                                "RunnerTyped::Double took ", "RunnerTyped.size::Double failed\n"})
        EXPECT_NE(text.find(present), std::string::npos) << present << "\n" << text;
    EXPECT_EQ(text.find("RunnerTyped.size::int failed"), std::string::npos) << text;
}

TEST(UnitTestRunnerTest, MeasurementRunsTheBodyAndPrintsItsTime)
{
    measurement = {};
    const TRunOutput output = RunWith({"--benchmarks", "--filter", "RunnerMeasure"});
    EXPECT_EQ(output.code, 0);
    EXPECT_TRUE(measurement.measured);
    EXPECT_GT(measurement.iterations, 0);
    EXPECT_GT(measurement.secondsPerIteration, 0.0);
    EXPECT_EQ(measuredSum, 85344.0);
    EXPECT_NE(output.text.find("sum of squares: "), std::string::npos) << output.text;
    EXPECT_NE(output.text.find(" per iteration ("), std::string::npos) << output.text;
}

struct TXmlElement
{
    QString name;
    QXmlStreamAttributes attributes;
    QString attribute(const char* key) const { return attributes.value(QLatin1String(key)).toString(); }
};

std::vector<TXmlElement> ReadElements(const QString& path, QString* error)
{
    QFile file(path);
    std::vector<TXmlElement> elements;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("not written");
        return elements;
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"))
        *error = QStringLiteral("declaration");
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            elements.push_back({reader.name().toString(), reader.attributes()});
    }
    if (reader.hasError())
        *error = reader.errorString();
    return elements;
}

TEST(UnitTestRunnerTest, XmlReportListsSuitesAndExecutedCases)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("report.xml"));
    const TRunOutput output =
        RunWith({"--gtest_output=xml:" + path.toStdString(), "--filter", "RunnerPass", "RunnerFail", "RunnerBench"});
    EXPECT_EQ(output.code, 1);
    QString error;
    const std::vector<TXmlElement> elements = ReadElements(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QRegularExpression timestamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));

    struct TExpected
    {
        const char* element;
        const char* name;
        const char* tests;
        const char* failures;
        const char* disabled;
        const char* classname;
    };
    const std::string ignored = std::to_string(NodeCount() - 5 + 1); // other nodes and the skipped benchmark
    const TExpected expected[] = {
        {"testsuites", "AllTests", "4", "1", ignored.c_str(), nullptr},
        {"testsuite", "RunnerPass", "2", "0", "0", nullptr},
        {"testcase", "first", nullptr, nullptr, nullptr, "RunnerPass"},
        {"testcase", "second", nullptr, nullptr, nullptr, "RunnerPass"},
        {"testsuite", "RunnerFail", "2", "1", "0", nullptr},
        {"testcase", "passes", nullptr, nullptr, nullptr, "RunnerFail"},
        {"testcase", "fails", nullptr, nullptr, nullptr, "RunnerFail"},
        {"testsuite", "RunnerBench", "1", "0", "1", nullptr},
    };
    ASSERT_EQ(elements.size(), std::size(expected));
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        const TXmlElement& element = elements[i];
        const TExpected& e = expected[i];
        EXPECT_EQ(element.name, QLatin1String(e.element));
        EXPECT_EQ(element.attribute("name"), QLatin1String(e.name));
        EXPECT_TRUE(timestamp.match(element.attribute("timestamp")).hasMatch()) << element.attribute("timestamp").toStdString();
        EXPECT_FALSE(element.attribute("time").isEmpty());
        if (e.classname) {
            EXPECT_EQ(element.attribute("classname"), QLatin1String(e.classname));
            EXPECT_EQ(element.attribute("status"), QLatin1String("run"));
            EXPECT_EQ(element.attribute("result"), QLatin1String("completed"));
            EXPECT_EQ(element.attributes.size(), 6);
        } else {
            EXPECT_EQ(element.attribute("tests"), QLatin1String(e.tests));
            EXPECT_EQ(element.attribute("failures"), QLatin1String(e.failures));
            EXPECT_EQ(element.attribute("disabled"), QLatin1String(e.disabled));
            EXPECT_EQ(element.attribute("errors"), QLatin1String("0"));
        }
    }
}

TEST(UnitTestRunnerTest, XmlReportKeepsOddNamesWellFormed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("odd.xml"));
    const TRunOutput output = RunWith({"--filter", "RunnerOdd", "--gtest_output=xml:" + path.toStdString()});
    EXPECT_EQ(output.code, 0);
    QString error;
    const std::vector<TXmlElement> elements = ReadElements(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(elements.size(), 5u); // two suites of one name, one per kind
    for (const size_t i : {1u, 3u}) {
        EXPECT_EQ(elements[i].attribute("name"), QStringLiteral("Odd <&\"> suite"));
        EXPECT_EQ(elements[i + 1].attribute("name"), QStringLiteral("case <&\">"));
        EXPECT_EQ(elements[i + 1].attribute("classname"), QStringLiteral("Odd <&\"> suite"));
    }
}

TEST(UnitTestRunnerTest, UnwritableReportGivesMinusFiveAfterTheSummary)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("missing/report.xml")).toStdString();
    for (const char* suite : {"RunnerPass", "RunnerFail"}) {
        SCOPED_TRACE(suite);
        const TRunOutput output = RunWith({"--gtest_output=xml:" + path, "--filter", suite});
        EXPECT_EQ(output.code, -5);
        EXPECT_NE(output.text.find("tests done"), std::string::npos) << output.text;
    }
}

void RunFailingCheckWithBreak()
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const char* argv[] = {"korvane", "--unit_test", "--nolog", "--gtest_break_on_failure", "--filter",
                          "RunnerFail.fails"};
    RunUnitTests(int(std::size(argv)), argv);
}

TEST(UnitTestRunnerTest, BreakOnFailureStopsAtTheFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RunFailingCheckWithBreak();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "");
}

TEST(UnitTestRunnerTest, DurationTexts)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "0 s"},
        {90.5, "1 min 30 s"},
        {120.0, "2 min"},
        {60.0, "1 min"},
        {3725.0, "62 min 5 s"},
        {59.94, "59.9 s"},
        {1.0, "1.0 s"},
        {0.0025, "2.5 ms"},
        {0.001, "1.0 ms"},
        {0.0000042, "4.2 \u00b5s"},
        {0.000001, "1.0 \u00b5s"},
        {5e-9, "5.0 ns"},
        {-0.5, "-500000000.0 ns"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitTest::FormatDuration(c.seconds), c.text) << c.seconds;
}

} // namespace
