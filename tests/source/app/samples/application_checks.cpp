// Checks of the program's application object that need the object itself:
// they run as built-in unit tests inside the samples program, whose
// "--unit_test" run builds the real application first.

#include "foundation/testing/unit_test_runner.h"
#include "lib.qtx/source/application/app_settings.h"
#include "source/app/app_services.h"
#include "source/app/korvane_application.h"
#include "source/app/main_thread_messages.h"
#include "source/app/service_steps.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFileOpenEvent>
#include <QtCore/QSettings>
#include <QtWidgets/QToolButton>

namespace {

TKorvaneApplication& App()
{
    return *TheKorvaneApplication();
}

// The services a check installs, gone again at its end.
struct TServicesScope
{
    TServicesScope() { AppServices() = TAppServices(); }
    ~TServicesScope() { AppServices() = TAppServices(); }
};

} // namespace

UNIT_TEST(ApplicationObject, iconNames)
{
    UNIT_CHECK(App().resolveIconName(QStringLiteral("$ApplicationIcon$")) == QStringLiteral("Korvane"));
    UNIT_CHECK(App().resolveIconName(QStringLiteral("$applicationicon$")) == QStringLiteral("$applicationicon$"));
    UNIT_CHECK(App().namedPixmap(QStringLiteral("fade_lin"), 16).isNull());
    TServicesScope scope;
    AppServices().fadeShapePixmap = [](const QString&, int size) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::red);
        return pixmap;
    };
    UNIT_CHECK(App().namedPixmap(QStringLiteral("@fade_lin"), 16).width() == 16);
    UNIT_CHECK(App().namedPixmap(QStringLiteral("@FADE_lin"), 16).isNull());
}

UNIT_TEST(ApplicationObject, shortcutContexts)
{
    UNIT_CHECK(App().shortcutContextsOverlap(0x10300, 0x102FF));
    UNIT_CHECK(App().shortcutContextsOverlap(0x102FF, 0x10300));
    UNIT_CHECK(App().shortcutContextsOverlap(0x10300, 0x10300));
    UNIT_CHECK(App().shortcutContextsOverlap(0x200, 0x107AB));
    UNIT_CHECK(!App().shortcutContextsOverlap(0x200, 0x10800));
}

UNIT_TEST(ApplicationObject, styleKinds)
{
    TServicesScope scope;
    QObject transport;
    transport.setObjectName(QStringLiteral("ExtendTransportBarButton"));
    UNIT_CHECK_EQUAL(App().styleKindOf(&transport), 2);
    AppServices().isDarkColorScheme = [] { return true; };
    UNIT_CHECK_EQUAL(App().styleKindOf(&transport), 26);
    QToolButton tabButton;
    UNIT_CHECK_EQUAL(App().styleKindOf(&tabButton), 2);
    tabButton.setProperty("_cm_TabButton", true);
    UNIT_CHECK_EQUAL(App().styleKindOf(&tabButton), 14);
    UNIT_CHECK_EQUAL(App().styleKindOf(nullptr), 2);
}

UNIT_TEST(ApplicationObject, noQuitWhileRecording)
{
    TServicesScope scope;
    int windowsShown = 0;
    AppServices().isRecording = [] { return true; };
    AppServices().showRecordingWindow = [&] { ++windowsShown; };
    UNIT_CHECK(!App().canQuit(false));
    UNIT_CHECK_EQUAL(windowsShown, 0);
    UNIT_CHECK(!App().canQuit(true));
    UNIT_CHECK_EQUAL(windowsShown, 1);
    AppServices().isRecording = [] { return false; };
    UNIT_CHECK(App().canQuit(false));
}

UNIT_TEST(ApplicationObject, tenthSecondTick)
{
    TServicesScope scope;
    QStringList opened;
    int stops = 0;
    AppServices().openFile = [&](const QString& path, const QVariant&) {
        opened.append(path);
        return TDocumentRef();
    };
    AppServices().stopPlayback = [&](int) { ++stops; };
    PendingOpens().append({QStringLiteral("/a.wav"), QVariant(), false});
    PendingOpens().append({QStringLiteral("/b.wav"), QVariant(), false});
    StopRequestedFlag().store(true);
    App().onTenthSecondTick();
    App().onTenthSecondTick();
    UNIT_CHECK(opened == QStringList{"/a.wav"}); // one a second
    UNIT_CHECK_EQUAL(stops, 1);
    UNIT_CHECK(!StopRequestedFlag().load());
    PendingOpens().clear();
}

UNIT_TEST(ApplicationObject, protocolRequestsJoinThePendingCommandLine)
{
    QFileOpenEvent event(QUrl(QStringLiteral("net-halvorn-korvanezentho://auth/cb?code=1")));
    QCoreApplication::sendEvent(&App(), &event);
    const QStringList pending = App().pendingArguments();
    UNIT_CHECK(!pending.isEmpty()
               && pending.last() == QStringLiteral("--protocol-uri=net-halvorn-korvanezentho://auth/cb?code=1"));
    App()._processPendingCommandLine();
    UNIT_CHECK(App().pendingArguments().isEmpty());
}

UNIT_TEST(ApplicationObject, links)
{
    TServicesScope scope;
    QWidget widget;
    QString edited;
    AppServices().editEffects = [&](QWidget*, const QString& kind, int64_t id) {
        edited = kind + QString::number(id);
    };
    App()._LinkActivated(&widget, QStringLiteral("_EditFx_clip:12"));
    UNIT_CHECK(edited == QStringLiteral("clip12"));
    App()._LinkActivated(&widget, QStringLiteral("_EditFx_"), QStringLiteral("track:7"));
    UNIT_CHECK(edited == QStringLiteral("track7"));
    AudioRegionsRequestedFlag().store(false);
    App()._LinkActivated(&widget, QStringLiteral("_OpenAudioRegions_"));
    UNIT_CHECK(AudioRegionsRequestedFlag().load());
    UNIT_CHECK(widget.isVisible());
    AudioRegionsRequestedFlag().store(false);
    App()._LinkActivated(QPointer<QWidget>(), QStringLiteral("_OpenAudioRegions_"), QString());
    UNIT_CHECK(!AudioRegionsRequestedFlag().load());
}

UNIT_TEST(ApplicationObject, serviceSteps)
{
    TServicesScope scope;
    QStringList paths, titles, descriptions;
    App().ListSettingsLocations(paths, titles, descriptions);
    UNIT_CHECK_EQUAL(paths.size(), 6);
    UNIT_CHECK(titles.value(3) == QStringLiteral("Startup switches"));
    UNIT_CHECK(paths.value(3).endsWith(QStringLiteral("Startup.ini")));

    AppServices().processingBlockSize = [] { return 256; };
    UNIT_CHECK_EQUAL(App().WarnIfVeryLowLatency(), 256);

    const TToolWindowActionMap map = App().addToolWindowActions(std::make_shared<QMap<QString, QByteArray>>());
    UNIT_CHECK_EQUAL(map->size(), 21);

    App().SaveDiagnosticSwitches();
    const QSettings* startup = App().appSettings()->activeStartupFile();
    UNIT_CHECK(startup->contains(QStringLiteral("errorLogging")) && startup->contains(QStringLiteral("diagCode2")));
}

UNIT_TEST(ApplicationObject, editCursorBlink)
{
    TServicesScope scope;
    QObject first;
    QObject second;
    QObject* active = &first;
    QStringList ticks;
    AppServices().activeAudioObject = [&] { return active; };
    AppServices().isOpenDocument = [](QObject*) { return true; };
    AppServices().editCursorTick = [&](QObject* object, bool blink) {
        ticks.append((object == &first ? QStringLiteral("first ") : QStringLiteral("second ")) + (blink ? "1" : "0"));
    };
    App().BlinkEditCursor();
    active = &second;
    App().BlinkEditCursor();
    UNIT_CHECK(ticks == (QStringList{"first 1", "second 1", "first 0"}));
}
