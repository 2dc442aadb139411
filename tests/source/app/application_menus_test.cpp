#include "source/app/app_services.h"
#include "source/app/application_menus.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationMenus, DockWindowsInTheProgramsOrder)
{
    const std::pair<const char*, int> cases[] = {
        {"LevelMeterWindow", 0}, {"MasterSectionWindow", 9}, {"TimeCodeWindow", 11},
        {"TimeCodeWindow2", 12}, {"LogWindow", 13},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(DockWindowSortIndex(name), index) << name;

    TLogCapture log;
    EXPECT_EQ(DockWindowSortIndex("logwindow"), 0) << "names compare byte by byte";
    EXPECT_EQ(DockWindowSortIndex("Unknown"), 0);
    int warnings = 0;
    for (const QString& text : log.texts())
        warnings += text.startsWith(QLatin1String("FindDockWindowSortIndex (")) ? 1 : 0;
    EXPECT_EQ(warnings, 1) << "warned once per process";
}

TEST(ApplicationMenus, PresetPathsTheMenusLeaveOut)
{
    const struct
    {
        QString path;
        int kind;
        bool offered;
    } cases[] = {
        {"Encoded/Aac", 0, false},
        {"Encoded/Aac", 1, true},
        {"Encoded/Aac/iTunes HQ (VBR).dat", 1, false},
        {"Encoded/Aac/iTunes HQ (VBR).dat", 0, true},
        {"Encoded/Mp3", 0, true},
        {"encoded/aac", 0, true},
        {"Encoded/Aac", 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPresetPathOffered(c.path, c.kind, true), c.offered) << c.path.toStdString() << " " << c.kind;
    EXPECT_TRUE(IsPresetPathOffered(QStringLiteral("Encoded/Aac"), 0, false)) << "no filter: everything";
}

TEST(ApplicationMenus, TheInvisibleMenuOfTheApplication)
{
    QList<std::pair<QByteArray, int>> added;
    RegisterInvisibleAppMenu([&added](const char* menu, int flags) { added.append({QByteArray(menu), flags}); });
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().first, "InvisibleMenuAppMisc");
    EXPECT_EQ(added.first().second, 16);
    RegisterInvisibleAppMenu(nullptr);
}

TEST(ApplicationMenus, DocumentsOfAType)
{
    AppServices() = TAppServices();
    QString current;
    AppServices().editAreaCurrentType = [&current] { return current; };
    AppServices().projectHasActiveDocumentOfType = [](const QString& type) { return type == QLatin1String("Wave"); };
    AppServices().fileGroupsHoldDocumentOfType = [](const QString& type) { return type == QLatin1String("Script"); };
    EXPECT_TRUE(HasDocumentOfType(QStringLiteral("Wave")));
    EXPECT_FALSE(HasDocumentOfType(QStringLiteral("AudioMontage")));
    EXPECT_TRUE(HasDocumentOfType(QStringLiteral("Script")));
    EXPECT_FALSE(HasDocumentOfType(QStringLiteral("Video")));
    current = QStringLiteral("AudioMontage");
    EXPECT_TRUE(HasDocumentOfType(QStringLiteral("AudioMontage"))) << "the edit area's current type";

    QObject waveView;
    QObject montageView;
    QList<QObject*> waveCurrent;
    QList<QObject*> montageCurrent;
    AppServices().isWaveView = [&waveView](const QObject* view) { return view == &waveView; };
    AppServices().isMontageView = [&montageView](const QObject* view) { return view == &montageView; };
    AppServices().setWaveCurrentView = [&waveCurrent](QObject* view) { waveCurrent.append(view); };
    AppServices().setMontageCurrentView = [&montageCurrent](QObject* view) { montageCurrent.append(view); };
    SetCurrentViewEverywhere(&waveView);
    SetCurrentViewEverywhere(&montageView);
    SetCurrentViewEverywhere(nullptr);
    EXPECT_EQ(waveCurrent, QList<QObject*>{&waveView});
    EXPECT_EQ(montageCurrent, QList<QObject*>{&montageView});
    AppServices() = TAppServices();
}

} // namespace
