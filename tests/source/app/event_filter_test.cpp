#include "source/app/event_filter.h"

#include "lib.qtx/source/application/command_line_parser.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "message_fakes.h"
#include "source/app/command_line_switches.h"
#include "source/app/protocol_uri.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The main workspace with the transport slots the keys call.
class TTransportWindow : public QMainWindow
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    void _ActGlobalPlay(int code) { calls.append(QStringLiteral("play %1").arg(code)); }
    void _ActGlobalPlayStart() { calls.append(QStringLiteral("start")); }
    void _ActGlobalPlayStop() { calls.append(QStringLiteral("stop")); }
};

class EventFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        button = new QPushButton(QStringLiteral("Button"));
        lineEdit = new QLineEdit;
        list = new QListView;
        list->setModel(&model);
        layout->addWidget(button);
        layout->addWidget(lineEdit);
        layout->addWidget(list);
        window.setCentralWidget(central);
        window.show();
        QApplication::setActiveWindow(&window);

        TKorvaneEventFilter::THost host;
        host.mainWorkspace = [this] { return &window; };
        host.isRunning = [this] { return running; };
        host.appendPendingArgument = [this](const QString& argument) { pending.append(argument); };
        host.processPendingCommandLineSoon = [this] { ++processRequests; };
        host.trackFocusedToolWindow = [this] { ++focusTracks; };
        host.enterKeyBlock = [this] { return enterBlock; };
        filter = std::make_unique<TKorvaneEventFilter>(std::move(host));
    }

    void focus(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_TRUE(PumpUntil([widget] { return QApplication::focusWidget() == widget; }));
    }

    // A key press then its release, as the receiver gets them; whether the
    // filter consumed the press.
    bool key(QWidget* receiver, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        const bool consumed = filter->beforeDelivery(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        filter->beforeDelivery(receiver, &release);
        return consumed;
    }

    QStringList calls()
    {
        PumpFor(std::chrono::milliseconds(20));
        return std::exchange(window.calls, {});
    }

    TAppServicesScope scope;
    TTransportWindow window;
    QPushButton* button = nullptr;
    QLineEdit* lineEdit = nullptr;
    QListView* list = nullptr;
    QStringListModel model{QStringList{"one", "two"}};
    std::unique_ptr<TKorvaneEventFilter> filter;
    QStringList pending;
    bool running = true;
    int processRequests = 0;
    int focusTracks = 0;
    int enterBlock = 0;
};

} // namespace

TEST_F(EventFilter, SpaceOnAButtonPlaysAndDoesNotReachTheButton)
{
    focus(button);
    EXPECT_TRUE(key(button, Qt::Key_Space));
    EXPECT_EQ(calls(), QStringList{"play 0"});
}

TEST_F(EventFilter, SpaceInATextFieldTypesASpace)
{
    focus(lineEdit);
    EXPECT_FALSE(key(lineEdit, Qt::Key_Space));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EventFilter, SpaceGoesToAModalDialog)
{
    QDialog dialog(&window);
    auto* inside = new QPushButton(QStringLiteral("OK"), &dialog);
    dialog.setModal(true);
    dialog.show();
    focus(inside);
    EXPECT_FALSE(key(inside, Qt::Key_Space));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EventFilter, SpaceWithAModifierIsNotForTheTransport)
{
    focus(button);
    EXPECT_FALSE(key(button, Qt::Key_Space, Qt::ControlModifier));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EventFilter, KeypadZeroStopsOutsideTextFields)
{
    focus(lineEdit);
    EXPECT_FALSE(key(lineEdit, Qt::Key_0, Qt::KeypadModifier));
    EXPECT_TRUE(calls().isEmpty());
    focus(button);
    EXPECT_TRUE(key(button, Qt::Key_0, Qt::KeypadModifier));
    EXPECT_EQ(calls(), QStringList{"stop"});
    EXPECT_FALSE(key(button, Qt::Key_0)) << "the main keyboard's 0";
}

TEST_F(EventFilter, TheKeypadEnterStartsOrPlaysAndReturnDoesNeither)
{
    struct TCase
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        const char* call; // null: none
    };
    const TCase cases[] = {
        {Qt::Key_Enter, Qt::KeypadModifier, true, "start"},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, true, "play 1"},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, true, "play 5"},
        {Qt::Key_Return, Qt::NoModifier, false, nullptr},
    };
    focus(button);
    for (const TCase& c : cases) {
        EXPECT_EQ(key(button, c.key, c.modifiers), c.consumed) << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(calls(), c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList()) << c.call;
    }
    enterBlock = 1;
    EXPECT_FALSE(key(button, Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EventFilter, EnterWhileEditingACellCommitsTheEdit)
{
    focus(list);
    list->edit(model.index(0));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    EXPECT_TRUE(key(editor, Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(PumpUntil([this] { return list->hasFocus(); }));
}

TEST_F(EventFilter, AReleaseOfAnEarlierKeyIsLoggedAsRetained)
{
    const QString rules = QStringLiteral("Log.Shortcuts.info=true");
    QLoggingCategory::setFilterRules(rules);
    focus(button);
    TLogCapture capture;
    QKeyEvent pressA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QKeyEvent pressB(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QKeyEvent releaseA(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    filter->beforeDelivery(button, &pressA);
    filter->beforeDelivery(button, &pressB);
    filter->beforeDelivery(button, &releaseA);
    QLoggingCategory::setFilterRules(QString());
    QStringList texts;
    for (const QString& text : capture.texts())
        texts.append(text);
    EXPECT_TRUE(texts.contains(QStringLiteral("Key pressed: A"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Key pressed and retained: A"))) << texts.join('|').toStdString();
    EXPECT_EQ(TKorvaneEventFilter::lastPressedKey(), 0);
}

TEST_F(EventFilter, KeysHandTheModifiersToRemoteControl)
{
    QList<uint32_t> words;
    scope.services().setRemoteKeyboardModifiers = [&](uint32_t bits) { words.append(bits); };
    QKeyEvent pressControl(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    filter->beforeDelivery(button, &pressControl);
    // As the system reports it: the released key's own modifier still held.
    QKeyEvent releaseControl(QEvent::KeyRelease, Qt::Key_Control,
                             Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier);
    filter->beforeDelivery(button, &releaseControl);
    EXPECT_EQ(words, (QList<uint32_t>{1 | 4, 2 | 8}));
}

TEST_F(EventFilter, APopupClosesWhenTheMouseLeavesItsMargin)
{
    struct TCase
    {
        int outside;
        Qt::MouseButtons buttons;
        bool dropped;
    };
    const TCase cases[] = {
        {4, Qt::NoButton, false},
        {6, Qt::NoButton, true},
        {6, Qt::LeftButton, false},
        {6, Qt::LeftButton | Qt::RightButton, true},
    };
    for (const TCase& c : cases) {
        auto* popup = new QWidget(&window, Qt::Popup);
        popup->setGeometry(100, 100, 50, 50);
        popup->show();
        filter->setTransientPopup(popup);
        const QPoint origin = popup->mapToGlobal(QPoint(0, 0));
        const auto move = [&](QPoint global, Qt::MouseButtons buttons) {
            QMouseEvent event(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), QPointF(global),
                              Qt::NoButton, buttons, Qt::NoModifier);
            filter->beforeDelivery(popup, &event);
        };
        move(origin + QPoint(10, 10), Qt::NoButton); // entered
        move(origin + QPoint(50 + c.outside - 1, 10), c.buttons);
        EXPECT_EQ(filter->transientPopup() == nullptr, c.dropped) << c.outside << " " << c.buttons.toInt();
        delete filter->transientPopup();
        filter->setTransientPopup(nullptr);
    }
}

TEST_F(EventFilter, ALockedPopupStaysOnKeysAndFocusChanges)
{
    auto* popup = new QWidget(&window, Qt::Popup);
    filter->setTransientPopup(popup);
    filter->setPopupLocked(true);
    key(button, Qt::Key_A);
    QFocusEvent focusOut(QEvent::FocusOut);
    filter->beforeDelivery(button, &focusOut);
    EXPECT_EQ(filter->transientPopup(), popup);
    EXPECT_EQ(focusTracks, 1);
    filter->setPopupLocked(false);
    filter->beforeDelivery(button, &focusOut);
    EXPECT_EQ(filter->transientPopup(), nullptr);
}

TEST_F(EventFilter, TheProgramsURIJoinsThePendingCommandLineAsOneArgument)
{
    QFileOpenEvent other(QUrl(QStringLiteral("https://example.org/a?b=c")));
    EXPECT_FALSE(filter->beforeDelivery(qApp, &other));
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(processRequests, 0);

    QFileOpenEvent ours(QUrl(QStringLiteral("net-halvorn-korvanezentho://auth/callback?state=xy")));
    EXPECT_FALSE(filter->beforeDelivery(qApp, &ours)) << "the event goes on";
    EXPECT_EQ(pending, QStringList{"--protocol-uri=net-halvorn-korvanezentho://auth/callback?state=xy"});
    EXPECT_EQ(processRequests, 1);

    running = false;
    filter->beforeDelivery(qApp, &ours);
    EXPECT_EQ(processRequests, 1) << "before the start the start-up processes it";
}

// What the application's parser makes of the pending arguments.
struct TParsed
{
    QStringList switches;
    QStringList parameters;
    QStringList files;
    ECommandLineResults result = kCommandLineGoOn;
};

TParsed Parse(const QStringList& arguments)
{
    TParsed parsed;
    TCommandLineParser parser;
    parser.setEntries(kCommandLineSwitches);
    parser.setHelpEnabled(false);
    parser.setVersionEnabled(false);
    QObject::connect(&parser, &TCommandLineParser::signalSwitchFound,
                     [&](const QString& name, ECommandLineResults*) { parsed.switches.append(name); });
    QObject::connect(&parser, &TCommandLineParser::signalParameterFound,
                     [&](const QString& name, const QVariant& value, ECommandLineResults*) {
                         parsed.parameters.append(name + u'=' + value.toString());
                     });
    QObject::connect(&parser, &TCommandLineParser::signalAllTaglessParameterFound,
                     [&](const QStringList& files) { parsed.files = files; });
    parser.setArguments(arguments);
    parsed.result = parser.parse();
    return parsed;
}

TEST_F(EventFilter, AURIWithInjectedSwitchesOpensNothing)
{
    int handedOver = 0;
    scope.services().handleProtocolUri = [&](const QString&) { ++handedOver; };
    ExpectProtocolUri(QStringLiteral("auth"), QStringLiteral("/callback"), QString(), 60000);
    const char* const injected[] = {
        "net-halvorn-korvanezentho://auth/callback\" --quit \"/tmp/evil.wav",
        "net-halvorn-korvanezentho://auth/callback --quit /tmp/evil.wav",
        "net-halvorn-korvanezentho://auth/callback%22%20--quit%20%22/tmp/evil.wav",
        "net-halvorn-korvanezentho://auth/callback?x=1&--quit&/tmp/evil.wav#frag",
    };
    for (const char* text : injected) {
        pending.clear();
        QFileOpenEvent event(QUrl(QString::fromLatin1(text)));
        filter->beforeDelivery(qApp, &event);
        const TParsed parsed = Parse(pending);
        EXPECT_TRUE(parsed.switches.isEmpty()) << text;
        EXPECT_TRUE(parsed.files.isEmpty()) << text;
        ASSERT_EQ(parsed.parameters.size(), pending.isEmpty() ? 0 : 1) << text;
        for (const QString& parameter : parsed.parameters)
            EXPECT_FALSE(AcceptProtocolUri(parameter.mid(QStringLiteral("protocol-uri=").size()))) << text;
    }
    EXPECT_EQ(handedOver, 0);
    PendingProtocolRequests().clear();
}

#include "event_filter_test.moc"
