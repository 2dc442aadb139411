#include "lib.qtx/source/dialogs/radio_groups.h"

#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

class TScopeReceiver : public QObject
{
    Q_OBJECT
public:
    int changes = 0;
public slots:
    void _SettingScopeChange() { ++changes; }
};

TEST(RadioGroupsTest, ValuesSelectAndReadBack)
{
    QGroupBox box;
    CreateValueRadioGroup(&box, 2);
    auto* one = new QRadioButton(&box);
    auto* two = new QRadioButton(&box);
    EXPECT_TRUE(AddValueRadioButton(one, 1));
    EXPECT_TRUE(AddValueRadioButton(two, 2));
    EXPECT_TRUE(two->isChecked()); // the current value's button
    EXPECT_EQ(GetSelectedInt64(&box, -1), 2);

    EXPECT_TRUE(SelectRadioValue(&box, int64_t(1)));
    EXPECT_EQ(GetSelectedInt64(&box, -1), 1);
    EXPECT_TRUE(SelectRadioValue(&box, QVariant(2)));
    EXPECT_EQ(GetSelectedInt64(&box, -1), 2);
    // No button for the value, or no number at all: nothing changes.
    EXPECT_FALSE(SelectRadioValue(&box, int64_t(3)));
    EXPECT_FALSE(SelectRadioValue(&box, int64_t(1) << 40));
    EXPECT_FALSE(SelectRadioValue(&box, QVariant(QStringLiteral("one"))));
    EXPECT_EQ(GetSelectedInt64(&box, -1), 2);

    RadioGroupOf(&box)->clearSelection();
    EXPECT_EQ(GetSelectedInt64(&box, -1), -1);

    // A button outside any widget with a group joins none.
    QWidget loose;
    EXPECT_FALSE(AddValueRadioButton(new QRadioButton(&loose), 1));
    EXPECT_EQ(GetSelectedInt64(&loose, 9), 9);
}

TEST(RadioGroupsTest, GroupIsFoundByNameBelowItsParent)
{
    QWidget page;
    page.setObjectName(QStringLiteral("scope"));
    auto* inner = new QWidget(&page);
    auto* group = TRadioGroupHelper::create(&page, QStringLiteral("project"));
    EXPECT_EQ(group->objectName(), QStringLiteral("RGH_scope"));
    auto* global = new QRadioButton(inner);
    auto* project = new QRadioButton(inner);
    group->addButton(global, QStringLiteral("global"));
    group->addButton(project, QStringLiteral("project"));
    EXPECT_TRUE(project->isChecked());
    EXPECT_EQ(GetSelectedVariant(&page), QVariant(QStringLiteral("project")));
    // A group under a child with its own name is not the parent's.
    EXPECT_EQ(RadioGroupOf(inner), nullptr);

    SetSelectedVariant(&page, QStringLiteral("global"));
    EXPECT_TRUE(global->isChecked());
    EXPECT_FALSE(project->isChecked());
    SetSelectedVariant(&page, QStringLiteral("nobody"));
    EXPECT_FALSE(global->isChecked());
    EXPECT_FALSE(project->isChecked());

    TScopeReceiver receiver;
    ConnectSettingScopeChange(&page, &receiver);
    ConnectSettingScopeChange(inner, &receiver); // no group: nothing
    global->click();
    project->click();
    EXPECT_EQ(receiver.changes, 2);
}

TEST(RadioGroupsTest, NothingCheckedFallsBackAndWarnsOnce)
{
    // The warning is once per process.
    ExpectInFreshProcess([]() -> std::string {
        QWidget page;
        page.setObjectName(QStringLiteral("nothing"));
        auto* group = TRadioGroupHelper::create(&page, 7);
        group->addButton(new QRadioButton(&page), 3);
        group->addButton(new QRadioButton(&page), 5);

        TLogCapture capture;
        if (GetSelectedVariantOr(&page, 11) != QVariant(11))
            return "the default is not returned";
        if (!capture.take().empty())
            return "GetSelectedVariantOr logged";
        if (GetSelectedInt(&page) != 3)
            return "not the first entry's value";
        QWidget empty;
        if (GetSelectedVariant(&empty).isValid())
            return "a value without a group";
        int warnings = 0;
        for (const TCapturedMessage& message : capture.take())
            warnings += message.type == QtWarningMsg && message.text.contains(QStringLiteral("GetSelectedVariant"));
        return warnings == 1 ? std::string() : "warnings: " + std::to_string(warnings);
    });
}

} // namespace

#include "radio_groups_test.moc"
