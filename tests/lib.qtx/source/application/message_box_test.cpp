#include "lib.qtx/source/application/message_box.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>

namespace {

// What a box showed, read while it is open.
struct TSeenBox
{
    bool shown = false;
    QString informative;
    QStringList checkTexts;
    QList<QMessageBox::StandardButton> buttons;
    QList<bool> enabled;
    QString scriptName;
    QString title;
};

// Answers the next modal box: records it, runs the action, then clicks.
class TBoxAnswerer
{
public:
    using TAction = std::function<void(QMessageBox&)>;

    TBoxAnswerer(QMessageBox::StandardButton click, TAction action = {})
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, click, action] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            timer->stop();
            timer->deleteLater();
            seen.shown = true;
            seen.informative = box->informativeText();
            seen.title = box->windowTitle();
            seen.scriptName = box->property("_cm_NameForScript").toString();
            for (QAbstractButton* button : box->buttons()) {
                if (auto* check = qobject_cast<QCheckBox*>(button))
                    seen.checkTexts.append(check->text());
                else {
                    seen.buttons.append(box->standardButton(button));
                    seen.enabled.append(button->isEnabled());
                }
            }
            if (action)
                action(*box);
            if (QAbstractButton* button = box->button(click))
                button->click();
            else
                box->reject();
        });
        timer->start();
    }

    TSeenBox seen;
};

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { SetRunModeFromFirstArgument(u""); }
    void TearDown() override { SetRunModeFromFirstArgument(u""); }
};

TEST_F(MessageBoxTest, HeadlessRunsLogAndAnswerWithoutABox)
{
    SetRunModeFromFirstArgument(u"--unit_test");
    TLogCapture capture;
    EXPECT_TRUE(AskYesNo(QStringLiteral("Delete the take?"), 1));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Keep it?"), 0));
    EXPECT_EQ(ShowWarningMessage(QStringLiteral("Disk almost full")), QMessageBox::Ok);
    // Without default: the first of Ok, Yes and No that is offered, else Cancel.
    EXPECT_EQ(AskQuestion(QStringLiteral("q1"), QMessageBox::No | QMessageBox::Yes, QMessageBox::NoButton),
              QMessageBox::Yes);
    EXPECT_EQ(AskQuestion(QStringLiteral("q2"), QMessageBox::Retry | QMessageBox::Abort, QMessageBox::NoButton),
              QMessageBox::Cancel);
    QStringList logged;
    for (const TCapturedMessage& message : capture.take())
        if (message.category == "Log.Testing")
            logged.append(message.text);
    const QString all = logged.join(u'\n');
    for (const char* text : {"Delete the take?", "Keep it?", "Disk almost full", "q1", "q2"})
        EXPECT_TRUE(all.contains(QLatin1String(text))) << text;
}

TEST_F(MessageBoxTest, HelpPageDetailGivesAHelpButtonThatKeepsTheBoxOpen)
{
    static QStringList opened;
    opened.clear();
    SetMessageBoxHelpPageOpener([](const QString& page) { opened.append(page); });
    bool stillOpen = false;
    TBoxAnswerer answerer(QMessageBox::Ok, [&](QMessageBox& box) {
        box.button(QMessageBox::Help)->click();
        // F1 reaches the same action.
        for (QAction* action : box.actions())
            if (action->shortcut() == QKeySequence(QKeySequence::HelpContents))
                action->trigger();
        QCoreApplication::processEvents();
        stillOpen = box.isVisible();
    });
    EXPECT_EQ(ShowWarningMessage(QStringLiteral("Cannot render"), QStringLiteral("render.HTML")), QMessageBox::Ok);
    EXPECT_TRUE(answerer.seen.buttons.contains(QMessageBox::Help));
    EXPECT_TRUE(answerer.seen.informative.isEmpty());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(opened, (QStringList{"render.HTML", "render.HTML"}));
    SetMessageBoxHelpPageOpener(nullptr);
}

TEST_F(MessageBoxTest, SentenceDetailIsSmallPrint)
{
    TBoxAnswerer answerer(QMessageBox::Ok);
    ShowWarningMessage(QStringLiteral("Cannot render"), QStringLiteral("See the page render.html for help."));
    EXPECT_FALSE(answerer.seen.buttons.contains(QMessageBox::Help));
    EXPECT_TRUE(answerer.seen.informative.startsWith("<span style=\"font-size: 8pt\">"));
    EXPECT_TRUE(answerer.seen.informative.contains("See the page render.html for help."))
        << answerer.seen.informative.toStdString();
}

TEST_F(MessageBoxTest, CheckBoxTexts)
{
    struct TCase
    {
        int kind;
        int scope;
        const char* text;
    };
    const TCase cases[] = {
        {0, 0, "Don't show this message again"},
        {1, 0, "Don't show this menu entry again"},
        {2, 1, "Keep that answer (during this session)"},
        {3, 0, "Mine"},
        {0, 2, "Skip this warning for next operations"},
    };
    for (const TCase& c : cases) {
        TPreferredAnswer answer(c.kind, "k", c.scope, 0);
        answer.customText = QStringLiteral("Mine");
        EXPECT_EQ(PreferredAnswerCheckText(answer), QLatin1String(c.text)) << c.kind << " " << c.scope;
    }
}

TEST_F(MessageBoxTest, CheckedAnswerIsRememberedAndUncheckingForgetsIt)
{
    RemovePreferredAnswer("boxTestYes");
    TPreferredAnswer preferred(2, "boxTestYes", 1, QMessageBox::Yes);
    bool checked = false;
    preferred.checkedOut = &checked;
    {
        TBoxAnswerer answerer(QMessageBox::No, [](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (auto* check = qobject_cast<QCheckBox*>(button))
                    check->click();
        });
        // Checking and answering No: what comes back later is the preferred Yes.
        EXPECT_FALSE(AskYesNoWithOption(&preferred, QStringLiteral("Overwrite?"), 1));
        EXPECT_EQ(answerer.seen.checkTexts, (QStringList{"Keep that answer (during this session)"}));
    }
    EXPECT_TRUE(checked);
    ASSERT_TRUE(GetPreferredAnswer("boxTestYes").present);
    EXPECT_EQ(GetPreferredAnswer("boxTestYes").scope, 1);
    EXPECT_TRUE(AskYesNoWithOption(&preferred, QStringLiteral("Overwrite?"), 1));

    // A remembered plain message returns Ok without a box.
    TPreferredAnswer info(0, "boxTestYes", 0, 0);
    EXPECT_EQ(ShowInformationMessageWithOption(&info, QStringLiteral("Note")), QMessageBox::Ok);

    RemovePreferredAnswer("boxTestYes");
    TBoxAnswerer answerer(QMessageBox::No);
    EXPECT_FALSE(AskYesNoWithOption(&preferred, QStringLiteral("Overwrite?"), 1));
    EXPECT_TRUE(answerer.seen.shown);
    EXPECT_FALSE(GetPreferredAnswer("boxTestYes").present);
}

TEST_F(MessageBoxTest, KindMinusOneNamesTheBoxWithoutCheckBox)
{
    TPreferredAnswer named(QByteArray("ScriptName"));
    TBoxAnswerer answerer(QMessageBox::Ok);
    ShowWarningMessageWithOption(&named, QStringLiteral("Hello"));
    EXPECT_EQ(answerer.seen.scriptName, "ScriptName");
    EXPECT_TRUE(answerer.seen.checkTexts.isEmpty());
}

TEST_F(MessageBoxTest, AskWithButtonsDisablesAndRelabels)
{
    QList<TMessageBoxButton> buttons{TMessageBoxButton(QMessageBox::Retry), TMessageBoxButton(QMessageBox::Abort),
                                     TMessageBoxButton(QMessageBox::Ignore, QStringLiteral("Skip"), "-")};
    buttons[0].enabled = false;
    QString ignoreText;
    TBoxAnswerer answerer(QMessageBox::Abort,
                          [&](QMessageBox& box) { ignoreText = box.button(QMessageBox::Ignore)->text(); });
    EXPECT_EQ(AskWithButtons(QStringLiteral("Device lost"), buttons, QMessageBox::Abort), QMessageBox::Abort);
    const qsizetype retry = answerer.seen.buttons.indexOf(QMessageBox::Retry);
    ASSERT_GE(retry, 0);
    EXPECT_FALSE(answerer.seen.enabled.at(retry));
    const QString space(2, QChar(0x00A0));
    EXPECT_EQ(ignoreText, space + "Skip" + space);
}

TEST_F(MessageBoxTest, ContinueCancelAndTitle)
{
    TBoxAnswerer answerer(QMessageBox::Ok);
    EXPECT_TRUE(AskContinueCancel(QStringLiteral("Go on?")));
    EXPECT_EQ(answerer.seen.title, QGuiApplication::applicationDisplayName());
    TBoxAnswerer cancel(QMessageBox::Cancel);
    EXPECT_FALSE(AskContinueCancel(QStringLiteral("Go on?")));
}

} // namespace
