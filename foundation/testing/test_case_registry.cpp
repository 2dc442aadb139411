#include "foundation/testing/test_case_registry.h"

#include "foundation/events/event_type_id.h"
#include "foundation/tasks/task_scope.h"

#include <QtCore/QDebug>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

struct TTestCaseRecord
{
    TestCaseFunction function;
    const char* group;
    const char* name;
    const char* kind;
    const char* file;
    int32_t line;
};

struct TDuplicate
{
    int firstIndex; // into the records
    TTestCaseRecord repeated;
};

struct TTestCaseRegistry
{
    std::vector<TTestCaseRecord> records; // in registration order
    std::optional<TDuplicate> duplicate;
};

// Made on first use by the first static initialiser that registers, and never
// destroyed: registrations run before this file's own statics may exist.
TTestCaseRegistry& TestCaseRegistry()
{
    static TTestCaseRegistry* const registry = new TTestCaseRegistry;
    return *registry;
}

// One informational line whose items are separated by one blank.
void LogItems(std::initializer_list<QString> items)
{
    qInfo().noquote() << QStringList(items).join(QLatin1Char(' '));
}

QString TestCaseText(const char* text)
{
    return QString::fromUtf8(text);
}

QString Number(int64_t value)
{
    return QString::number(value);
}

// Pads the shorter of two column entries with leading blanks.
void AlignColumn(QString& a, QString& b)
{
    const qsizetype width = std::max(a.size(), b.size());
    a = a.rightJustified(width);
    b = b.rightJustified(width);
}

// Runs one test; logs its failure and returns false when it throws.
bool RunOne(const TTestCaseRecord& record, TestSupport::TTestCaseCollectionPriv& collection)
{
    QString reason;
    try {
        record.function(collection);
        return true;
    } catch (const TestSupport::TTestedExpression& failed) {
        reason = QStringList{TestCaseText(failed.file), QStringLiteral(":"), Number(failed.line)}.join(QLatin1Char(' '));
    } catch (const std::exception& exception) {
        reason = QStringLiteral("Test case FAILED because of C++ exception: ") + TestCaseText(exception.what());
    } catch (...) {
        reason = QStringLiteral("Test case FAILED (unknown exception)");
    }
    LogItems({QString(39, QLatin1Char('-'))});
    LogItems({QStringLiteral("ERROR in"), TestCaseText(record.group), QStringLiteral("/"), TestCaseText(record.name)});
    LogItems({reason});
    return false;
}

void LogReport(int32_t assertions, int executed, int failed)
{
    if (failed == 0) {
        qInfo().noquote() << QStringLiteral("All Tests OK (%1 assertions in %2 test cases)").arg(assertions).arg(executed);
        return;
    }
    QString executedCases = Number(executed);
    QString assertionCount = Number(assertions);
    AlignColumn(executedCases, assertionCount);
    QString passedCases = Number(executed - failed);
    // A test that fails by an exception of its own made no failed check, so
    // the difference can drop below zero; no run passes fewer than none.
    QString passedAssertions = Number(std::max<int64_t>(int64_t(assertions) - failed, 0));
    AlignColumn(passedCases, passedAssertions);
    const QString colon = QStringLiteral(":");
    const QString ok = QStringLiteral("OK /");
    const QString error = QStringLiteral("ERROR");
    LogItems({QString(39, QLatin1Char('*'))});
    LogItems({QStringLiteral("Executed Test Cases:"), executedCases, colon, passedCases, ok, Number(failed), error});
    LogItems({QStringLiteral("Executed Assertions:"), assertionCount, colon, passedAssertions, ok, Number(failed), error});
}

} // namespace

namespace TestSupport {

TTestCaseCollectionPriv::TTestCaseCollectionPriv(const QByteArray& kind, const QByteArray& pattern)
    : kind(kind)
{
    if (!pattern.isEmpty()) {
        this->pattern = QRegularExpression::fromWildcard(QString::fromUtf8(pattern), Qt::CaseInsensitive,
                                                         QRegularExpression::UnanchoredWildcardConversion);
    }
}

} // namespace TestSupport

bool RegisterTestCase(TestCaseFunction function, const char* group, const char* name, const char* kind,
                      const char* file, int32_t line)
{
    TTestCaseRegistry& registry = TestCaseRegistry();
    if (registry.duplicate)
        return false;
    const TTestCaseRecord record{function, group, name, kind, file, line};
    for (size_t i = 0; i < registry.records.size(); ++i) {
        const TTestCaseRecord& existing = registry.records[i];
        if (std::strcmp(existing.group, group) == 0 && std::strcmp(existing.name, name) == 0) {
            registry.duplicate = TDuplicate{int(i), record};
            return false;
        }
    }
    registry.records.push_back(record);
    return true;
}

void CheckTestAssertion(bool condition, int32_t& assertionCount, const char* file, int32_t line)
{
    ++assertionCount;
    if (!condition)
        throw TestSupport::TTestedExpression{file, line};
}

int RunTestCases(TestSupport::TTestCaseCollectionPriv& collection)
{
    static const int64_t integrationTestId = GetEventTypeId(nullptr, typeid(kIntegrationTest_tag));
    const TTaskScope scope(TaskScopeKey(integrationTestId));

    const TTestCaseRegistry& registry = TestCaseRegistry();
    if (registry.duplicate) {
        const TTestCaseRecord& first = registry.records[size_t(registry.duplicate->firstIndex)];
        const TTestCaseRecord& repeated = registry.duplicate->repeated;
        LogItems({QStringLiteral("ERROR: W_TEST("), TestCaseText(repeated.group), QStringLiteral(","), TestCaseText(repeated.name),
                  QStringLiteral(") defined in several places.")});
        LogItems({QStringLiteral("Found here:"), TestCaseText(first.file), QStringLiteral(":"), Number(first.line)});
        LogItems({QStringLiteral("And there:"), TestCaseText(repeated.file), QStringLiteral(":"), Number(repeated.line)});
        return -1;
    }

    const bool patternApplies = collection.pattern.isValid() && !collection.pattern.pattern().isEmpty();
    int executed = 0;
    int failed = 0;
    for (const TTestCaseRecord& record : registry.records) {
        if (!collection.kind.isEmpty() && collection.kind != QByteArrayView(record.kind))
            continue;
        if (patternApplies && !collection.pattern.match(TestCaseText(record.group)).hasMatch())
            continue;
        ++executed;
        if (!RunOne(record, collection))
            ++failed;
    }
    LogReport(collection.assertionCount, executed, failed);
    return failed > 0 ? 1 : 0;
}
