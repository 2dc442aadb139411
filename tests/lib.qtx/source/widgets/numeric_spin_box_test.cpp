#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/widgets/full_text_mode_line_edit.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QShortcut>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>

#include <cmath>
#include <limits>

namespace {

using namespace std::chrono_literals;

QString Shown(const TNumericSpinBox& box)
{
    return box.fullTextLineEdit()->displayText().trimmed();
}

// Types a script into the focused box: plain characters are typed, names in
// angle brackets are keys ("<Return>", "<Minus>").
void Type(QWidget* widget, const QString& script)
{
    static const QMap<QString, Qt::Key> kKeys = {
        {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Down"), Qt::Key_Down},     {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},       {QStringLiteral("Minus"), Qt::Key_Minus},
        {QStringLiteral("Plus"), Qt::Key_Plus},     {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},   {QStringLiteral("D"), Qt::Key_D},
        {QStringLiteral("O"), Qt::Key_O},           {QStringLiteral("Period"), Qt::Key_Period},
        {QStringLiteral("Comma"), Qt::Key_Comma},
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script.at(i) == u'<') {
            const qsizetype end = script.indexOf(u'>', i);
            const QString name = script.mid(i + 1, end - i - 1);
            const Qt::Key key = kKeys.value(name, Qt::Key_unknown);
            const QString text = key == Qt::Key_Period ? QStringLiteral(".")
                                 : key == Qt::Key_Comma ? QStringLiteral(",")
                                                        : QString();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(widget, &release);
            i = end;
        } else {
            QTest::keyClick(widget, script.at(i).toLatin1());
        }
        QCoreApplication::processEvents();
    }
}

TEST(NumericSpinBoxLayout, SectionsMaskAndLiteralsFollowRangeDecimalsAndSuffix)
{
    struct TCase
    {
        const char* name;
        double min;
        double max;
        int decimals;
        bool plusSign;
        const char* suffix;
        const char* mask;
        QList<int> kinds;
        QStringList literals;
    };
    const TCase cases[] = {
        {"a new box", 0, 100, 0, false, "", "009", {1}, {}},
        {"negative minimum adds the sign", -10, 100, 0, false, "", "# 009", {0, 1}, {QStringLiteral(" ")}},
        {"negative maximum adds the sign", -2000, -1, 0, false, "", "# 0009", {0, 1}, {QStringLiteral(" ")}},
        {"forced plus sign", 0, 9, 0, true, "", "# 9", {0, 1}, {QStringLiteral(" ")}},
        {"decimals", 0, 10, 2, false, "", "09.99", {1, 2}, {QStringLiteral(".")}},
        {"fraction below one", 0, 0.5, 3, false, "", "9.999", {1, 2}, {QStringLiteral(".")}},
        {"suffix letters that are mask characters are escaped", 0, 100, 1, false, "dB", "009.9 \\d\\B", {1, 2},
         {QStringLiteral("."), QStringLiteral(" dB")}},
        {"plain suffix", -1, 1, 0, false, "ms", "# 9 ms", {0, 1}, {QStringLiteral(" "), QStringLiteral(" ms")}},
    };
    for (const TCase& c : cases) {
        TNumericSpinBox box;
        box.setRange(c.min, c.max);
        box.setNumDecimals(c.decimals);
        box.setShowPlusSign(c.plusSign);
        box.setSuffix(QString::fromLatin1(c.suffix));
        EXPECT_EQ(box.inputMask(), QString::fromLatin1(c.mask)) << c.name;
        QList<int> kinds;
        for (int i = 0; i < box.sectionCount(); ++i)
            kinds.append(box.sectionKind(i));
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(box.literals(), c.literals) << c.name;
    }
}

TEST(NumericSpinBoxLayout, NewBoxShowsZeroInTheRangeZeroToHundred)
{
    TNumericSpinBox box;
    EXPECT_EQ(box.minimum(), 0.0);
    EXPECT_EQ(box.maximum(), 100.0);
    EXPECT_EQ(box.numDecimals(), 0);
    EXPECT_EQ(box.value(), 0.0);
    EXPECT_EQ(Shown(box), QStringLiteral("0"));
}

TEST(NumericSpinBoxText, TextFromValueRoundsHalfUpAndSignsOnlyNonZeroResults)
{
    struct TCase
    {
        double value;
        int decimals;
        bool plusSign;
        const char* text;
    };
    const TCase cases[] = {
        {0.125, 2, false, "0.13"}, {-0.125, 2, false, "-0.13"}, {2.5, 0, false, "3"},    {7, 2, false, "7.00"},
        {0, 1, true, "0.0"},       {3, 0, true, "+3"},          {-3, 0, true, "-3"},     {-0.001, 2, false, "0.00"},
        {99.996, 2, false, "100.00"},
    };
    for (const TCase& c : cases) {
        TNumericSpinBox box;
        box.setRange(-1000, 1000);
        box.setNumDecimals(c.decimals);
        box.setShowPlusSign(c.plusSign);
        // Without focus the line edit has no mask, so no blanks align the text.
        EXPECT_EQ(box.textFromValue(c.value), QString::fromLatin1(c.text)) << c.value << " " << c.decimals;
    }
}

TEST(NumericSpinBoxText, SuffixTakesItsSingularFormFromZeroToOne)
{
    TNumericSpinBox box;
    box.setRange(0, 10);
    box.setNumDecimals(1);
    box.setSuffix(QStringLiteral("units"));
    box.setSuffixSingular(QStringLiteral("unit"));
    for (const auto& [value, text] : {std::pair{0.0, "0.0 unit"}, std::pair{0.5, "0.5 unit"},
                                      std::pair{1.0, "1.0 unit"}, std::pair{2.0, "2.0 units"}}) {
        box.setValue(value);
        EXPECT_EQ(Shown(box), QString::fromLatin1(text)) << value;
    }
}

TEST(NumericSpinBoxText, LoudnessUnitsShowAsSmallCapitalsAndOtherSuffixesStay)
{
    struct TCase
    {
        const char* suffix;
        QString shown;
    };
    const TCase cases[] = {
        {"LUFS", QStringLiteral(u"\u029F\u1D1C\u0493\u0073")},
        {"LU", QStringLiteral(u"\u029F\u1D1C")},
        {"lufs", QStringLiteral("lufs")},
        {"lu", QStringLiteral("lu")},
        {"LUFS ", QStringLiteral("LUFS ")},
    };
    for (const TCase& c : cases) {
        TNumericSpinBox box;
        box.setSuffix(QString::fromLatin1(c.suffix));
        EXPECT_EQ(box.suffix(), c.shown) << c.suffix;
    }
}

TEST(NumericSpinBoxValue, ProgrammaticValueOutsideTheRangeShowsInvalidAndReportsTheBound)
{
    TNumericSpinBox box;
    box.setValue(150);
    EXPECT_TRUE(box.fullTextLineEdit()->text().isEmpty());
    EXPECT_EQ(box.fullTextLineEdit()->placeholderText(), QStringLiteral("Invalid"));
    EXPECT_EQ(box.value(), 100.0);
    box.setValue(-4);
    EXPECT_EQ(box.value(), 0.0);
    box.setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(box.fullTextLineEdit()->text().isEmpty());
    EXPECT_EQ(box.value(), 0.0);
}

TEST(NumericSpinBoxValue, RangeChangeClampsTheValueAndEmitsIt)
{
    TNumericSpinBox box;
    box.setValue(80);
    QSignalSpy spy(&box, &ANumericSpinBox::signalNewValue);
    box.setRange(0, 50);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 50.0);
    EXPECT_EQ(Shown(box), QStringLiteral("50"));
    // Writing one bound does not clamp.
    box.setProperty("max", 20.0);
    EXPECT_EQ(box.maximum(), 20.0);
    EXPECT_EQ(box.currentValue(), 50.0);
}

TEST(NumericSpinBoxValue, NotifyOffKeepsSignalsBack)
{
    TNumericSpinBox box;
    QSignalSpy spy(&box, &ANumericSpinBox::signalNewValue);
    box.setNotify(false);
    box.setValue(3);
    EXPECT_EQ(spy.size(), 0);
    box.setNotify(true);
    box.setValue(4);
    EXPECT_EQ(spy.size(), 1);
}

TEST(NumericSpinBoxValue, ControllerMovementRoundsHalfAwayFromZeroAndCoarseKindStepsTenfold)
{
    struct TCase
    {
        double movement;
        int kind;
        double expected;
    };
    for (const TCase& c : {TCase{0.5, 1, 51}, TCase{-0.5, 1, 49}, TCase{0.4, 1, 50}, TCase{1, 2, 60},
                           TCase{-0.25, 2, 47}}) {
        TNumericSpinBox box;
        box.setValue(50);
        box.moveByController(c.movement, c.kind);
        EXPECT_EQ(box.value(), c.expected) << c.movement << " kind " << c.kind;
    }
}

TEST(NumericSpinBoxValue, NonNumericTextCountsAsZeroAndIsClampedToTheRange)
{
    struct TCase
    {
        const char* text;
        double min;
        double max;
        double expected;
    };
    for (const TCase& c : {TCase{"x7", 10, 20, 10}, TCase{"abc", -5, 5, 0}, TCase{"999", 0, 100, 100},
                           TCase{"- 9", -5, 5, -5}}) {
        TNumericSpinBox box;
        box.setRange(c.min, c.max);
        box.setValue(c.min + 1);
        box.fullTextLineEdit()->setText(QString::fromLatin1(c.text));
        QMetaObject::invokeMethod(&box, "_CommitData");
        EXPECT_EQ(box.value(), c.expected) << c.text;
    }
}

class NumericSpinBoxFocused : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = window.add(new TNumericSpinBox);
        ASSERT_TRUE(window.show());
    }

    void focusBox() { ASSERT_TRUE(window.focus(box)); }

    TActiveWindow window;
    TNumericSpinBox* box = nullptr;
};

TEST_F(NumericSpinBoxFocused, TypedKeysGiveTextAndValue)
{
    struct TCase
    {
        const char* name;
        double min;
        double max;
        int decimals;
        double start;
        const char* keys;
        double value;
        const char* text;
    };
    const TCase cases[] = {
        {"typed digits on Return", 0, 100, 0, 5, "42<Return>", 42, "42"},
        {"typed digits above the maximum", 0, 100, 0, 5, "250<Return>", 100, "100"},
        {"Up steps the integer section", 0, 100, 0, 5, "<Up>", 6, "6"},
        {"Down at the minimum stays", 0, 100, 0, 0, "<Down>", 0, "0"},
        {"Home sets the maximum", 0, 100, 0, 5, "<Home>", 100, "100"},
        {"End sets the minimum", -10, 100, 0, 5, "<End>", -10, "-  10"},
        {"minus in front of five", -10, 100, 0, 5, "<Minus><Return>", -5, "-   5"},
        {"plus after minus", -10, 100, 0, -5, "<Plus><Return>", 5, "5"},
        {"point moves to the decimals", 0, 10, 2, 1.5, "1<Period>7<Return>", 1.7, "1.70"},
        {"right goes to the decimals", 0, 10, 2, 1.5, "<Right><Up>", 1.51, "1.51"},
        {"left goes back to the integer part", 0, 10, 2, 1.5, "<Right><Left><Up>", 2.5, "2.50"},
        {"O restores the original value", 0, 100, 0, 5, "<Home><O>", 5, "5"},
        {"D without a default value types nothing", 0, 100, 0, 5, "<D><Return>", 5, "5"},
        {"minus without a sign section does nothing", 0, 100, 0, 5, "<Minus><Return>", 5, "5"},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(window.focusOther());
        box->setRange(c.min, c.max);
        box->setNumDecimals(c.decimals);
        box->setValue(c.start);
        focusBox();
        Type(box, QString::fromLatin1(c.keys));
        EXPECT_NEAR(box->value(), c.value, 1e-9) << c.name;
        EXPECT_EQ(Shown(*box), QString::fromLatin1(c.text)) << c.name;
    }
}

TEST_F(NumericSpinBoxFocused, DefaultValueKeyAppliesTheDefault)
{
    box->setDefaultValue(33);
    box->setValue(5);
    focusBox();
    Type(box, QStringLiteral("<D>"));
    EXPECT_EQ(box->value(), 33.0);
}

TEST_F(NumericSpinBoxFocused, MoreExactValueSurvivesFocusAndCommitWithoutEdits)
{
    box->setNumDecimals(2);
    box->setValue(0.123456);
    EXPECT_EQ(Shown(*box), QStringLiteral("0.12"));
    focusBox();
    QMetaObject::invokeMethod(box, "_CommitData");
    ASSERT_TRUE(window.focusOther());
    EXPECT_EQ(box->value(), 0.123456);

    focusBox();
    Type(box, QStringLiteral("<Left>0<Right>13<Return>"));
    EXPECT_EQ(box->value(), 0.13);
}

TEST_F(NumericSpinBoxFocused, FocusOutCommitsTypedTextAndShowsTheSuffix)
{
    box->setSuffix(QStringLiteral("ms"));
    box->setValue(5);
    focusBox();
    Type(box, QStringLiteral("77"));
    EXPECT_EQ(box->value(), 5.0) << "not taken over while typing";
    ASSERT_TRUE(window.focusOther());
    EXPECT_EQ(box->value(), 77.0);
    EXPECT_EQ(Shown(*box), QStringLiteral("77 ms"));
    EXPECT_TRUE(box->fullTextLineEdit()->inputMask().isEmpty());
}

TEST_F(NumericSpinBoxFocused, AutoInterpretCommitsOneSecondAfterTheLastEdit)
{
    box->setValue(5);
    box->setAutoInterpret(true);
    focusBox();
    Type(box, QStringLiteral("4"));
    PumpFor(600ms);
    Type(box, QStringLiteral("8"));
    PumpFor(600ms);
    EXPECT_EQ(box->value(), 5.0) << "600 ms after the second edit";
    EXPECT_TRUE(PumpUntil([&] { return box->value() == 48.0; }, 1500ms));

    box->setAutoInterpret(false);
    Type(box, QStringLiteral("<Left>7"));
    PumpFor(1300ms);
    EXPECT_EQ(box->value(), 48.0);
    EXPECT_EQ(box->pendingEdits(), 1);
}

TEST_F(NumericSpinBoxFocused, SingularSuffixChangeRebuildsTheMaskWhileFocused)
{
    box->setRange(0, 10);
    box->setSuffix(QStringLiteral("units"));
    box->setSuffixSingular(QStringLiteral("unit"));
    box->setValue(2);
    focusBox();
    // "n" is a mask character and is escaped.
    EXPECT_EQ(box->fullTextLineEdit()->inputMask(), QStringLiteral("09 u\\nits"));
    Type(box, QStringLiteral("<Down>"));
    EXPECT_EQ(box->value(), 1.0);
    EXPECT_EQ(box->fullTextLineEdit()->inputMask(), QStringLiteral("09 u\\nit"));
    box->setValue(7);
    EXPECT_EQ(box->fullTextLineEdit()->inputMask(), QStringLiteral("09 u\\nits"));
}

TEST_F(NumericSpinBoxFocused, VerticalDragStepsFromThreePixels)
{
    box->setValue(50);
    focusBox();
    QLineEdit* edit = box->fullTextLineEdit();
    const QPoint start = edit->rect().center();
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, edit->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(edit, &event);
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start - QPoint(0, 2), Qt::LeftButton);
    EXPECT_EQ(box->value(), 50.0) << "two pixels";
    EXPECT_FALSE(box->isInStepMode());
    send(QEvent::MouseMove, start - QPoint(0, 3), Qt::LeftButton);
    EXPECT_EQ(box->value(), 51.0) << "three pixels up";
    EXPECT_TRUE(box->isInStepMode());
    send(QEvent::MouseMove, start + QPoint(0, 3), Qt::LeftButton);
    EXPECT_EQ(box->value(), 50.0) << "six pixels down from there";
    send(QEvent::MouseButtonRelease, start + QPoint(0, 3), Qt::NoButton);
    EXPECT_FALSE(box->isInStepMode());
}

TEST_F(NumericSpinBoxFocused, WheelStepsAndEndsStepModeAfterOneSecond)
{
    box->setValue(50);
    focusBox();
    QWheelEvent wheel(QPointF(box->rect().center()), QPointF(box->mapToGlobal(box->rect().center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->value(), 51.0);
    EXPECT_TRUE(box->isInStepMode());
    EXPECT_TRUE(PumpUntil([&] { return !box->isInStepMode(); }, 2500ms));
}

TEST_F(NumericSpinBoxFocused, CtrlZReachesTheApplicationShortcut)
{
    int undone = 0;
    QShortcut undo(QKeySequence::Undo, window.window.get());
    undo.setContext(Qt::ApplicationShortcut);
    QObject::connect(&undo, &QShortcut::activated, [&] { ++undone; });
    box->setValue(5);
    focusBox();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(box->value(), 5.0);
}

TEST(NumericSpinBoxCopy, ExactValueTravelsOnlyBetweenBoxesOfTheSameLayout)
{
    TNumericSpinBox source;
    source.setNumDecimals(2);
    source.setValue(3.14159);
    TNumericSpinBox sameLayout;
    sameLayout.setNumDecimals(2);
    TNumericSpinBox otherDecimals;
    otherDecimals.setNumDecimals(1);

    source.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("3.14"));
    EXPECT_TRUE(sameLayout.canPaste());
    EXPECT_FALSE(otherDecimals.canPaste());
    sameLayout.paste();
    EXPECT_EQ(sameLayout.currentValue(), 3.14159);
    otherDecimals.paste();
    EXPECT_EQ(otherDecimals.value(), 0.0);
}

TEST(NumericSpinBoxHistory, NoDuplicatesAtMostTwentyFiveMostRecentFirst)
{
    TNumericSpinBox box;
    box.setRange(0, 1000);
    for (int i = 0; i < 30; ++i) {
        box.setValue(i);
        box.recordHistory();
    }
    box.setValue(28);
    box.recordHistory();
    ASSERT_EQ(box.history().count(), 25);
    EXPECT_EQ(box.history().head()->value, 28.0);
    EXPECT_EQ(box.history().next(box.history().head())->value, 29.0);
    EXPECT_EQ(box.history().tail()->value, 5.0);
}

TEST(NumericSpinBoxHistory, WrittenStateReadsBackAndDamagedStateIsBounded)
{
    TNumericSpinBox box;
    box.setSuffix(QStringLiteral("ms"));
    box.setValue(7);
    box.recordHistory();
    box.setValue(9);
    TArchiveSerializer writer(0, "Test");
    box.obj_writeState(writer, "his");
    writer.finish();

    TNumericSpinBox restored;
    TArchiveDeserializer reader(0, writer.data(), true, false);
    EXPECT_FALSE(restored.obj_restoreState(reader, "his"));
    ASSERT_EQ(restored.history().count(), 2);
    EXPECT_EQ(restored.history().head()->value, 9.0);
    EXPECT_EQ(restored.history().head()->text, QStringLiteral("9 ms"));
    EXPECT_EQ(restored.history().tail()->value, 7.0);

    // A count far beyond the entries present, an older text key, and more
    // entries than a history keeps.
    TArchiveSerializer damaged(0, "Test");
    {
        TArchiveWriteSection section(damaged, "his");
        damaged.writeInt(1000000, "Siz");
        for (int i = 0; i < 30; ++i) {
            TArchiveWriteSection entry(damaged, TArchiveKey("E", i));
            damaged.writeDouble(i, "val");
            damaged.writeString(QStringLiteral("old %1").arg(i), "txt");
        }
    }
    damaged.finish();
    TArchiveDeserializer damagedReader(0, damaged.data(), true, false);
    TNumericSpinBox bounded;
    bounded.obj_restoreState(damagedReader, "his");
    ASSERT_EQ(bounded.history().count(), 25);
    EXPECT_EQ(bounded.history().head()->text, QStringLiteral("old 0"));

    TArchiveDeserializer missing(0, QByteArray("not an archive"), true, false);
    bounded.obj_restoreState(missing, "his");
    EXPECT_EQ(bounded.history().count(), 25) << "a missing section leaves the history";
}

// The menu the box builds, with the action the test chooses.
class NumericSpinBoxMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks->execMenu = [this](QMenu* menu, const QPoint&) -> QAction* {
            for (QAction* action : menu->actions())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith(choose))
                    return action;
            }
            return nullptr;
        };
    }

    void open(ANumericSpinBox& box)
    {
        texts.clear();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&box, &event);
    }

    TScopedWidgetHooks hooks;
    QStringList texts;
    QString choose;
};

TEST_F(NumericSpinBoxMenu, ListsHistoryCommandsAndValuesAndAppliesTheChoice)
{
    TNumericSpinBox box;
    box.setValue(4);
    box.recordHistory();
    box.setValue(6);
    box.recordHistory();
    box.setValue(8);
    open(box);
    EXPECT_EQ(texts, (QStringList{"6", "4", "-", "Copy\tCtrl+C", "Paste\tCtrl+V", "-", "Minimum Value\tEnd",
                                  "Maximum Value\tHome", "Original Value\tO"}));

    box.setDefaultValue(1);
    choose = QStringLiteral("Maximum");
    open(box);
    EXPECT_TRUE(texts.contains(QStringLiteral("Default Value\tD")));
    EXPECT_EQ(box.value(), 100.0);
    choose = QStringLiteral("4");
    open(box);
    EXPECT_EQ(box.value(), 4.0);
    choose = QStringLiteral("Original");
    open(box);
    EXPECT_EQ(box.value(), 8.0);
}

// The pointer warps back to where the drag began; only an X server moves
// the pointer, so this part runs again under Xvfb.
TEST(NumericSpinBoxPointer, DragStepsLeaveThePointerWhereTheyBegan)
{
    if (!IsWidgetsChildRun()) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "needs an X server (xvfb-run)";
        const TChildRun run = RunSelfOnPlatform(QStringLiteral("xcb"), QStringLiteral("NumericSpinBoxPointer.*"), true);
        EXPECT_TRUE(run.passedOne()) << run.output.toStdString();
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TActiveWindow window;
    auto* box = window.add(new TNumericSpinBox);
    ASSERT_TRUE(window.show());
    ASSERT_TRUE(window.focus(box));
    box->setValue(50);
    QLineEdit* edit = box->fullTextLineEdit();
    // The real pointer moves too; its own events (without a held button)
    // must not reach the box, whose drag the test sends.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPoint local = edit->rect().center();
    const QPoint global = edit->mapToGlobal(local);
    const auto send = [&](QEvent::Type type, const QPoint& offset, Qt::MouseButtons buttons) {
        QCursor::setPos(global + offset);
        QCoreApplication::processEvents();
        QMouseEvent event(type, local + offset, global + offset,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(edit, &event);
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(0, -4), Qt::LeftButton);
    ASSERT_TRUE(box->isInStepMode());
    send(QEvent::MouseMove, QPoint(0, -40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(0, -40), Qt::NoButton);
    EXPECT_EQ(box->value(), 52.0);
    EXPECT_TRUE(PumpUntil([&] { return QCursor::pos() == global + QPoint(0, -4); }, 2000ms))
        << QCursor::pos().x() << "," << QCursor::pos().y();
}

} // namespace
