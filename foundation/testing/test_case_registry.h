#pragma once

// Built-in tests that run inside the running application: functions declared
// with W_TEST in any source file, registered during static initialisation
// into one process-wide registry, and run by kind and group pattern on the
// main thread (the start-up's test modes and the test commands).

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>

#include <cstdint>

namespace TestSupport {

// One run: the selection it makes and the assertions its tests count.
class TTestCaseCollectionPriv
{
public:
    // An empty kind selects every kind; an empty pattern every group. The
    // pattern is a wildcard text in UTF-8, matched anywhere in the group
    // name regardless of letter case.
    TTestCaseCollectionPriv(const QByteArray& kind, const QByteArray& pattern);
    TTestCaseCollectionPriv(const TTestCaseCollectionPriv&) = delete;
    TTestCaseCollectionPriv& operator=(const TTestCaseCollectionPriv&) = delete;

    // Incremented by every check of every test of the run.
    int32_t assertionCount = 0;
    const QByteArray kind;
    // Left empty when the pattern text is empty.
    QRegularExpression pattern;
};

// Thrown by a failed check; the test stops there.
struct TTestedExpression
{
    const char* file;
    int32_t line;
};

} // namespace TestSupport

// Marks the calling thread while a run executes (FindTaskScope with the
// key of this type's id).
struct kIntegrationTest_tag
{
};

// Kinds of built-in tests.
inline constexpr char kTestKindNoUi[] = "NoUi"; // without user interface
inline constexpr char kTestKindUi[] = "Ui";     // needs the user interface
inline constexpr char kTestKindBenchmark[] = "BM";

using TestCaseFunction = void (*)(TestSupport::TTestCaseCollectionPriv& collection);

// Called by the static initialiser of each W_TEST; the texts must live for
// the whole process. A group and name registered twice are recorded as a
// duplicate, and from then on nothing more is registered and every run
// fails. Returns whether the test was registered.
bool RegisterTestCase(TestCaseFunction function, const char* group, const char* name, const char* kind,
                      const char* file, int32_t line);

// Counts one assertion; a false condition throws TTestedExpression.
void CheckTestAssertion(bool condition, int32_t& assertionCount, const char* file, int32_t line);

// Runs the selected tests in registration order and logs the report.
// Returns -1 (and runs nothing) when a duplicate was recorded, 1 when a test
// failed, 0 otherwise. Main thread.
int RunTestCases(TestSupport::TTestCaseCollectionPriv& collection);

// W_TEST(group, name) { W_CHECK(a == b); } declares the function
// Test_group_name. The functions are file-local, so that a group and name
// used in two files reach the registry, which reports the repetition.
#define W_TEST_OF_KIND(group, name, kind)                                                                              \
    static void Test_##group##_##name(TestSupport::TTestCaseCollectionPriv& wTestCollection);                         \
    [[maybe_unused]] static const bool wTestRegistered_##group##_##name =                                             \
        RegisterTestCase(&Test_##group##_##name, #group, #name, kind, __FILE__, __LINE__);                            \
    static void Test_##group##_##name([[maybe_unused]] TestSupport::TTestCaseCollectionPriv& wTestCollection)

#define W_TEST(group, name) W_TEST_OF_KIND(group, name, kTestKindNoUi)

#define W_CHECK(condition)                                                                                             \
    CheckTestAssertion(static_cast<bool>(condition), wTestCollection.assertionCount, __FILE__, __LINE__)
