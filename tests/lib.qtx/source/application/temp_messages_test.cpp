#include "lib.qtx/source/application/temp_messages.h"

#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <functional>
#include <thread>

namespace {

TEST(TempMessages, PopupRequestsPerKind)
{
    struct TCase
    {
        ETempMessage kind;
        const char* icon;
        const char* text;
        int display;
    };
    const TCase cases[] = {
        {ETempMessage::Activated, "check 16", "Option is <b>activated</b>", 600},
        {ETempMessage::Deactivated, "cancel 16", "Option is <b>deactivated</b>", 600},
        {ETempMessage::Success, "check 16", "<b>Done</b>", 600},
        {ETempMessage::Information, "info 16", "<b>Saved <i>x</i></b>", 0},
        {ETempMessage::Warning, "warning 16", "<b>Saved <i>x</i></b>", 0},
    };
    for (const TCase& c : cases) {
        const TToolTipRequest spec = TempMessageSpec(c.kind, QStringLiteral("Saved <i>x</i>"), 0);
        EXPECT_EQ(spec.text, QStringLiteral("<img src='%1'/> %2").arg(c.icon, c.text));
        EXPECT_EQ(spec.valueA, c.display);
        EXPECT_EQ(spec.placement, 1);
        EXPECT_EQ(spec.look, 1);
        EXPECT_EQ(spec.valueB, 300);
        EXPECT_TRUE(spec.flagA);
        EXPECT_FALSE(spec.positionValid) << "placed at the mouse cursor";
    }
    EXPECT_EQ(TempMessageSpec(ETempMessage::Warning, "w", 2000).valueA, 2000);
}

TEST(TempMessages, ActionFeedbackSitsAtTheGivenCorner)
{
    const TToolTipRequest spec = TempActionMessageSpec(QStringLiteral("Cut"), QPoint(640, 480));
    EXPECT_EQ(spec.text, "Cut");
    EXPECT_TRUE(spec.positionValid);
    EXPECT_EQ(spec.position, QPoint(640, 480));
    EXPECT_EQ(spec.placement, 2);
    EXPECT_EQ(spec.valueA, 1500);
    ShowTempActionMessage(QStringLiteral("Cut"), nullptr); // no central widget: nothing
}

// Records the popups the posted messages end in.
class TTempMessagesRecordingWindow final : public AToolTipWindow
{
public:
    explicit TTempMessagesRecordingWindow(const QString& text)
        : text(text)
    {
    }
    void setSecondaryText(const QString&) override {}
    void setOwner(QWidget*, const QRect&, const QPoint&) override {}
    void placeAt(const QPoint&, QWidget*, int) override {}
    void setExtras(bool, bool, int value, int) override { displayTime = value; }
    void startShowTimer(int, const QPoint&) override {}
    void updateFrom(const TToolTipRequest& request) override { text = request.text; }
    void dismiss() override
    {
        close();
        deleteLater();
    }

    QString text;
    int displayTime = 0;
};

class TempMessagesPostedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetToolTipWindowFactory([](const QString& text, QWidget*, int, int) {
            return new TTempMessagesRecordingWindow(text);
        });
    }
    void TearDown() override
    {
        HideToolTip();
        SetToolTipWindowFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static TTempMessagesRecordingWindow* shown()
    {
        return static_cast<TTempMessagesRecordingWindow*>(CurrentToolTipWindow());
    }
};

// The test programs run on a plain QApplication, without the program's
// "_Temp..." slots: every message still shows, and nothing is logged.
TEST_F(TempMessagesPostedTest, ReachThePopupOnAPlainApplication)
{
    struct TCase
    {
        const char* what;
        std::function<void()> post;
        ETempMessage kind;
        const char* text;
        int display;
    };
    const TCase cases[] = {
        {"information", [] { ShowTempInfoMessage(QStringLiteral("Mid/Side"), 1500); }, ETempMessage::Information,
         "Mid/Side", 1500},
        {"warning", [] { ShowTempWarningMessage(QStringLiteral("Careful")); }, ETempMessage::Warning, "Careful", 2000},
        {"success", [] { ShowTempSuccessMessage(); }, ETempMessage::Success, "", 600},
        {"option on", [] { ShowTempOptionMessage(true); }, ETempMessage::Activated, "", 600},
        {"option off", [] { ShowTempOptionMessage(false); }, ETempMessage::Deactivated, "", 600},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        HideToolTip();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TLogCapture log;
        c.post();
        EXPECT_EQ(shown(), nullptr) << "posted, not shown at once";
        ASSERT_TRUE(PumpUntil([] { return shown() != nullptr; }));
        const TToolTipRequest expected = TempMessageSpec(c.kind, QString::fromLatin1(c.text), c.display);
        EXPECT_EQ(shown()->text, expected.text);
        EXPECT_EQ(shown()->displayTime, c.display);
        EXPECT_TRUE(log.texts().empty());
    }
}

TEST_F(TempMessagesPostedTest, AWorkerThreadsMessageShowsOnTheMainThread)
{
    TLogCapture log;
    std::thread worker([] { ShowTempInfoMessage(QStringLiteral("From a worker"), 2000); });
    worker.join();
    ASSERT_TRUE(PumpUntil([] { return shown() != nullptr; }));
    EXPECT_EQ(shown()->text, TempMessageSpec(ETempMessage::Information, QStringLiteral("From a worker"), 2000).text);
    EXPECT_EQ(shown()->thread(), QCoreApplication::instance()->thread());
    EXPECT_TRUE(log.texts().empty());
}

} // namespace
