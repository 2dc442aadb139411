// The splash screen of a regular run, each case in a fresh application:
// shown and closed, closed right after the showing when the finish came
// first, never shown when switched off or without user interface.

#include "app_test_support.h"

#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtWidgets/QSplashScreen>

namespace {

TEST(SplashScreen, ShownThenFinished)
{
    FreshApplication fresh;
    fresh.run([] {
        TGuiApplication& app = *TheGuiApplication();
        if (!app.isSplashScreenEnabled())
            return std::string("the splash screen is on by default");
        app.maybeSplahScreen();
        const QPointer<QSplashScreen> splash = app.splashScreen();
        if (!splash || !splash->isVisible())
            return std::string("no splash screen shown");
        if (!splash->property("_cm_IgnorePickingGoodModalParent").toBool())
            return std::string("a splash screen may become a dialog's parent");
        if (app.findGoodModalParent() == splash.data())
            return std::string("picked as the modal parent");
        app.finishSplashScreen();
        if (app.splashScreen())
            return std::string("still held after the finish");
        if (!PumpUntil([&splash] { return splash.isNull(); }))
            return std::string("the closed splash screen is not deleted");
        app.finishSplashScreen(); // a second finish does nothing
        return std::string();
    });
}

TEST(SplashScreen, AFinishBeforeTheShowingClosesItRightAfter)
{
    FreshApplication fresh;
    fresh.run([] {
        TGuiApplication& app = *TheGuiApplication();
        app.finishSplashScreen();
        app.maybeSplahScreen();
        return app.splashScreen() ? std::string("still open after the showing") : std::string();
    });
}

TEST(SplashScreen, SwitchedOffOrWithoutUserInterfaceNothingShows)
{
    const std::pair<const char*, bool> cases[] = {{"", false}, {"--unit_test", true}};
    for (const auto& [mode, enabled] : cases) {
        FreshApplication fresh;
        fresh.writeStartup({{QStringLiteral("StartupScreen"), enabled}});
        fresh.run(
            [] {
                TGuiApplication& app = *TheGuiApplication();
                app.maybeSplahScreen();
                if (app.splashScreen())
                    return std::string("a splash screen was shown");
                app.setSplashScreenEnabled(true);
                return app.isSplashScreenEnabled() ? std::string() : std::string("the setting did not change");
            },
            mode);
    }
}

} // namespace
