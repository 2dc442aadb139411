#pragma once

// A test framework of fixture classes for unit tests and micro-benchmarks,
// run by "--unit_test" in place of the event loop, with gtest-style options
// and a gtest-style XML report. Independent of the built-in test registry.
// Everything runs on the thread that calls RunUnitTests; nothing is locked.
//
//   UNIT_TEST(Paths, join) { UNIT_CHECK_EQUAL(Join("a", "b"), "a/b"); }
//   UNIT_TEST_F(MyFixture, Paths, split) { ... }   // MyFixture derives from AFixture
//   UNIT_BENCHMARK(Paths, joinSpeed) { ... }        // runs with "--benchmarks"
//   UNIT_TYPED_TEST(Buffers, fill, float, double) { TypeParam value{}; ... }
//   UNIT_SECTION("empty") { ... }                   // one leaf section per pass of the body

#include <fmt/core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace UnitTest {

// Base of every test. A fixture base may add static suiteSetUp() and
// suiteTearDown() functions, which run around the whole suite.
class AFixture
{
public:
    virtual ~AFixture() = default;
    virtual void setUp() {}
    virtual void tearDown() {}
    // The test body.
    virtual void run() = 0;

    // The tag "benchmark" makes the fixture a benchmark.
    void setTag(const char* tag);
    bool isBenchmark() const { return m_benchmark; }

private:
    bool m_benchmark = false;
};

using SuiteFunction = void (*)();
// Creates the fixture (or fixtures) of a node and registers them; runs only
// for nodes that pass the filters.
using RegistrationCallback = void (*)();

// Static, made by the test macros during static initialisation.
struct TRegistrationNode
{
    const char* suiteName;
    const char* testName;
    RegistrationCallback callback;
    TRegistrationNode* next = nullptr;
};

struct TCase
{
    std::string name;
    std::unique_ptr<AFixture> fixture;
    double duration = 0.0; // seconds
    bool failed = false;
    bool ignored = false;
};

struct TSuite
{
    void addCase(std::string caseName, std::unique_ptr<AFixture> fixture);
    bool isTyped() const { return typeIdentity != nullptr; }

    std::string name;
    std::vector<TCase> cases; // in registration order
    SuiteFunction setUp = nullptr;
    SuiteFunction tearDown = nullptr;
    int32_t executed = 0;
    int32_t checks = 0;
    int32_t passed = 0;
    int32_t failed = 0;
    int32_t ignored = 0;
    double duration = 0.0; // seconds
    bool skipped = false; // no case was selected
    // Suites of one name and different kinds are distinct.
    char kind = 0;
    // For suites instantiated per type; -1 and null otherwise.
    int32_t typeIndex = -1;
    const std::type_info* typeIdentity = nullptr;
    // The line of the latest check, for the failure message.
    int32_t currentLine = 0;
};

// The sections of the running test body. The body runs in passes; each pass
// completes one leaf section that was not completed before.
struct TSectionTracker
{
    void reset();
    void beginPass();
    void endPass() { firstPass = false; }
    bool wantsAnotherPass() const { return leafCompleted && currentIndex < int32_t(firstPassSections.size()); }

    std::set<std::string> visited;
    std::vector<std::string> openSections; // innermost last
    std::vector<std::string> firstPassSections; // top-level names met in the first pass
    int32_t deepestLevel = 0;
    int32_t currentIndex = 0; // of the current top-level section
    bool firstPass = true;
    bool leafCompleted = false;
};

// A section of a test body; lives for the section's block.
class TSection
{
public:
    explicit TSection(std::string name);
    ~TSection();
    TSection(const TSection&) = delete;
    TSection& operator=(const TSection&) = delete;

private:
    std::string m_name;
    int32_t m_level = 0;
};

struct TRunTotals
{
    int32_t executed = 0;
    int32_t checks = 0;
    int32_t passed = 0;
    int32_t failed = 0;
    int32_t ignored = 0;
    double duration = 0.0; // seconds
};

class TRunner
{
public:
    // The whole run (RunUnitTests). Options, totals and suites start afresh.
    int run(int argc, const char* const* argv);

    std::vector<std::unique_ptr<TSuite>> suites; // in creation order
    TRunTotals totals;
    std::vector<std::string> filters;
    std::set<std::string> startedNames; // suite display names already announced
    std::map<const std::type_info*, std::string> typeNames;
    std::string reportPath; // empty: no XML report
    bool log = true;
    bool minimalVerbosity = false;
    bool runTests = true;
    bool runBenchmarks = false;
    bool breakOnFailure = false;
    TRegistrationNode* firstNode = nullptr;
    TRegistrationNode* lastNode = nullptr;
    TSuite* currentSuite = nullptr;
    TCase* currentCase = nullptr;
    TSectionTracker sections;

private:
    void parseOptions(int argc, const char* const* argv);
    void registerPendingTests();
    void runSuite(TSuite& suite);
    void runCase(TSuite& suite, TCase& testCase);
    void printSummary();
    bool writeReport() const;
};

// The process's runner, made by the first registration.
TRunner& Runner();

void AddRegistrationNode(TRegistrationNode* node);
// Appends the case to the untyped suite of that name and kind, creating the
// suite with the set-up and tear-down functions when it does not exist yet.
void RegisterTest(const char* suiteName, const char* caseName, SuiteFunction suiteSetUp, SuiteFunction suiteTearDown,
                  std::unique_ptr<AFixture> fixture, char kind);
// Typed suites: a new suite, and the one with a given type index.
TSuite* AddSuite(const char* name, char kind);
TSuite* FindSuite(const char* name, int32_t typeIndex, char kind);
// Shown in place of the compiler's name of the type.
void RegisterTypeName(const std::type_info& type, std::string name);
std::string TypeDisplayName(const std::type_info& type);
std::string SuiteDisplayName(const TSuite& suite);
std::string CaseDisplayName(const TSuite& suite, const TCase& testCase);

bool ShouldEnterSection(std::string_view name);

// Every check first notes its line and counts itself in the running suite.
void CountCheck(int32_t line);
// A check fails when expected and actual differ: the current case fails and
// "FAILED: ..." is printed; with break on failure the debugger stops here.
void ReportCheck(bool expected, bool actual, const char* text1, const char* text2, const char* text3);
void ReportCheckShort(bool expected, bool actual, const char* text1, const char* text2);
void CheckClose(double a, double b, const char* text1, const char* text2, const char* text3);
void CheckCloseTolerance(double a, double b, double tolerance, const char* text1, const char* text2,
                         const char* text3);

// The output path of every line: nothing unless logging is on.
void PrintToConsoleAndDebugger(std::string_view text);

template <typename... Args>
void LogFormatted(fmt::format_string<Args...> format, Args&&... args)
{
    if (Runner().log)
        PrintToConsoleAndDebugger(fmt::format(format, std::forward<Args>(args)...));
}

// "0 s", "1 min 30 s", "2 min", "12.3 s", "2.5 ms", "4.0 µs", "7.0 ns".
std::string FormatDuration(double seconds);

template <typename Fixture>
SuiteFunction SuiteSetUpOf()
{
    if constexpr (requires { Fixture::suiteSetUp(); })
        return &Fixture::suiteSetUp;
    else
        return nullptr;
}

template <typename Fixture>
SuiteFunction SuiteTearDownOf()
{
    if constexpr (requires { Fixture::suiteTearDown(); })
        return &Fixture::suiteTearDown;
    else
        return nullptr;
}

template <typename Fixture>
void RegisterFixture(const char* suiteName, const char* caseName, const char* tag)
{
    auto fixture = std::make_unique<Fixture>();
    fixture->setTag(tag);
    RegisterTest(suiteName, caseName, SuiteSetUpOf<Fixture>(), SuiteTearDownOf<Fixture>(), std::move(fixture), 0);
}

// One suite per type, in the order of the types.
void RegisterTypedTest(const char* suiteName, const char* caseName, int32_t typeIndex, const std::type_info& type,
                       std::unique_ptr<AFixture> fixture);

template <template <typename> class Fixture, typename... Types>
void RegisterTypedFixtures(const char* suiteName, const char* caseName)
{
    int32_t typeIndex = 0;
    (RegisterTypedTest(suiteName, caseName, typeIndex++, typeid(Types), std::make_unique<Fixture<Types>>()), ...);
}

} // namespace UnitTest

// The "--unit_test" run over the whole argument list; returns the exit code:
// 0 all passed, 1 a test failed, -5 the XML report could not be written.
int RunUnitTests(int argc, const char* const* argv);

#define KZ_UNIT_CONCAT_(a, b) a##b
#define KZ_UNIT_CONCAT(a, b) KZ_UNIT_CONCAT_(a, b)
#define KZ_UNIT_POINT KZ_UNIT_CONCAT(UnitTestPoint_, __LINE__)
#define KZ_UNIT_NODE KZ_UNIT_CONCAT(unitTestNode_, __LINE__)
#define KZ_UNIT_ADDED KZ_UNIT_CONCAT(unitTestAdded_, __LINE__)

#define UNIT_TEST_TAGGED(base, suite, name, tag)                                                                       \
    namespace {                                                                                                        \
    class KZ_UNIT_POINT final : public base                                                                            \
    {                                                                                                                  \
    public:                                                                                                            \
        void run() override;                                                                                           \
    };                                                                                                                 \
    UnitTest::TRegistrationNode KZ_UNIT_NODE{                                                                          \
        #suite, #name, [] { UnitTest::RegisterFixture<KZ_UNIT_POINT>(#suite, #name, tag); }};                          \
    [[maybe_unused]] const bool KZ_UNIT_ADDED = (UnitTest::AddRegistrationNode(&KZ_UNIT_NODE), true);                  \
    }                                                                                                                  \
    void KZ_UNIT_POINT::run()

#define UNIT_TEST(suite, name) UNIT_TEST_TAGGED(UnitTest::AFixture, suite, name, "")
#define UNIT_TEST_F(fixture, suite, name) UNIT_TEST_TAGGED(fixture, suite, name, "")
#define UNIT_BENCHMARK(suite, name) UNIT_TEST_TAGGED(UnitTest::AFixture, suite, name, "benchmark")
#define UNIT_BENCHMARK_F(fixture, suite, name) UNIT_TEST_TAGGED(fixture, suite, name, "benchmark")

// The body sees the type as TypeParam.
#define UNIT_TYPED_TEST(suite, name, ...)                                                                              \
    namespace {                                                                                                        \
    template <typename TypeParam>                                                                                      \
    class KZ_UNIT_POINT final : public UnitTest::AFixture                                                             \
    {                                                                                                                  \
    public:                                                                                                            \
        void run() override;                                                                                           \
    };                                                                                                                 \
    UnitTest::TRegistrationNode KZ_UNIT_NODE{                                                                          \
        #suite, #name, [] { UnitTest::RegisterTypedFixtures<KZ_UNIT_POINT, __VA_ARGS__>(#suite, #name); }};            \
    [[maybe_unused]] const bool KZ_UNIT_ADDED = (UnitTest::AddRegistrationNode(&KZ_UNIT_NODE), true);                  \
    }                                                                                                                  \
    template <typename TypeParam>                                                                                      \
    void KZ_UNIT_POINT<TypeParam>::run()

#define UNIT_CHECK(condition)                                                                                          \
    (UnitTest::CountCheck(__LINE__), UnitTest::ReportCheckShort(true, static_cast<bool>(condition), "CHECK", #condition))
#define UNIT_CHECK_EQUAL(a, b)                                                                                         \
    (UnitTest::CountCheck(__LINE__), UnitTest::ReportCheck(true, (a) == (b), #a, "==", #b))
#define UNIT_CHECK_CLOSE(a, b) (UnitTest::CountCheck(__LINE__), UnitTest::CheckClose((a), (b), #a, "~", #b))
#define UNIT_CHECK_CLOSE_TOLERANCE(a, b, tolerance)                                                                    \
    (UnitTest::CountCheck(__LINE__), UnitTest::CheckCloseTolerance((a), (b), (tolerance), #a, "~", #b))

// The section object is made before the question, so that the first pass
// learns every top-level section even after its leaf is done.
#define UNIT_SECTION(name)                                                                                             \
    if (UnitTest::TSection KZ_UNIT_CONCAT(unitSection_, __LINE__){name}; UnitTest::ShouldEnterSection(name))
