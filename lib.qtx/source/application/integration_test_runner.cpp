#include "lib.qtx/source/application/integration_test_runner.h"

#include "foundation/testing/test_case_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/test_mode.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>

namespace {

const QByteArray kAllTests = QByteArrayLiteral("*");

QByteArray& StoredSpecificTest()
{
    static QByteArray pattern;
    return pattern;
}

// The group "IntegrationTests": a section of the settings file.
class TAutoSetting_IntegrationTests final : public TAutoSetting
{
public:
    TAutoSetting_IntegrationTests()
        : TAutoSetting(102, "IntegrationTests", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        StoredSpecificTest() = reader.readCString(StoredSpecificTest(), "specificTest");
    }

    void write(TArchiveSerializer& writer) override { writer.writeCString(StoredSpecificTest(), "specificTest"); }
};

TAutoSetting_IntegrationTests integrationTestsGroup;

QString IntegrationTestsTr(const char* text)
{
    return QCoreApplication::translate("IntegrationTests", text);
}

} // namespace

QByteArray SpecificTestPattern()
{
    return StoredSpecificTest();
}

void SetSpecificTestPattern(const QByteArray& pattern)
{
    StoredSpecificTest() = pattern;
    integrationTestsGroup.modified = true;
}

int RunRegisteredTests(const QByteArray& category, const QByteArray& pattern, bool showResult)
{
    // The registry logs its own summary of cases and assertions.
    TestSupport::TTestCaseCollectionPriv selection(category, pattern);
    const int result = RunTestCases(selection);
    if (showResult) {
        if (result == 0)
            ShowInformationMessage(IntegrationTestsTr("All Tests OK"));
        else
            ShowCriticalMessage(IntegrationTestsTr("Errors found, check console"));
    }
    return result;
}

int RunNoUiTests(bool patternGiven, const QByteArray& pattern, bool showResult)
{
    return RunRegisteredTests(kTestKindNoUi, patternGiven ? pattern : kAllTests, showResult);
}

int RunBenchmarks(bool patternGiven, const QByteArray& pattern, bool showResult)
{
    return RunRegisteredTests(kTestKindBenchmark, patternGiven ? pattern : kAllTests, showResult);
}

int RunAllUiTests()
{
    return RunRegisteredTests(kTestKindUi, kAllTests, false);
}

int RunAllBenchmarks()
{
    return RunRegisteredTests(kTestKindBenchmark, kAllTests, false);
}

bool AskSpecificTest(QWidget* parent)
{
    bool confirmed = false;
    const QString answer =
        QInputDialog::getText(parent, IntegrationTestsTr("Test Name (UI or not)"), IntegrationTestsTr("Type the name (wildcards possible)"),
                              QLineEdit::Normal, QString::fromUtf8(StoredSpecificTest()), &confirmed);
    if (!confirmed || answer.isEmpty())
        return false;
    SetSpecificTestPattern(answer.toUtf8());
    return true;
}

int RunSpecificTest(QWidget* parent)
{
    if (StoredSpecificTest().isEmpty() && !AskSpecificTest(parent))
        return -1;
    return RunRegisteredTests(QByteArray(), StoredSpecificTest(), true);
}

int RunUiTestsOfCommandLine()
{
    return RunRegisteredTests(kTestKindUi, IntegrationTestName, false);
}
