// Temporary messages inside the program's own application object: posted,
// they reach its "_Temp..." slots and show.

#include "app_test_support.h"

#include "lib.qtx/source/application/temp_messages.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

namespace {

class TTempMessagesAppWindow final : public AToolTipWindow
{
public:
    explicit TTempMessagesAppWindow(const QString& text)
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

TEST(TempMessagesInTheProgram, PostedMessagesShowThroughTheApplication)
{
    ASSERT_NE(TheGuiApplication(), nullptr);
    SetToolTipWindowFactory([](const QString& text, QWidget*, int, int) { return new TTempMessagesAppWindow(text); });
    const auto shown = [] { return static_cast<TTempMessagesAppWindow*>(CurrentToolTipWindow()); };
    TLogCapture log;

    ShowTempInfoMessage(QStringLiteral("This tool can't be used in Mid/Side edit mode"), 2000);
    ASSERT_TRUE(PumpUntil([&] { return shown() != nullptr; }));
    EXPECT_EQ(shown()->text,
              TempMessageSpec(ETempMessage::Information, QStringLiteral("This tool can't be used in Mid/Side edit mode"),
                              2000)
                  .text);
    EXPECT_EQ(shown()->displayTime, 2000);

    ShowTempOptionMessage(false);
    ASSERT_TRUE(PumpUntil([&] { return shown()->text == TempMessageSpec(ETempMessage::Deactivated).text; }));

    for (const TCapturedMessage& message : log.take())
        EXPECT_FALSE(message.text.contains(QStringLiteral("No such method"))) << message.text.toStdString();
    HideToolTip();
    SetToolTipWindowFactory({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
