#include "lib.qtx/source/actions/action_key.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "source/app/app_services.h"
#include "source/app/korvane_action_informer.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

namespace {

// The informer with the views its answers depend on.
class KorvaneActionInformer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppServices() = TAppServices();
        AppServices().activeWaveView = [this] { return waveActive ? &view : nullptr; };
        AppServices().activeMontageView = [this] { return montageActive ? &view : nullptr; };
    }
    void TearDown() override
    {
        AppServices() = TAppServices();
        ActionUiHooks() = TActionUiHooks();
    }

    TKorvaneActionInformer informer;
    QWidget view;
    bool waveActive = false;
    bool montageActive = false;
};

TEST_F(KorvaneActionInformer, ContextsAreActiveByTheirGroup)
{
    const struct
    {
        uint32_t context;
        bool none;
        bool wave;
        bool montage;
    } cases[] = {
        {0x100, true, true, true},     {0x4FF, true, true, true},    {0x10000, false, false, false},
        {0x10100, false, true, false}, {0x101A0, false, true, false}, {0x10102, false, true, false},
        {0x10200, false, false, true}, {0x10300, false, true, true}, {0x10500, false, false, false},
        {0x10700, false, false, false},
    };
    for (const auto& c : cases) {
        waveActive = montageActive = false;
        EXPECT_EQ(informer.isContextAvailable(c.context), c.none) << std::hex << c.context;
        waveActive = true;
        EXPECT_EQ(informer.isContextAvailable(c.context), c.wave) << std::hex << c.context;
        waveActive = false;
        montageActive = true;
        EXPECT_EQ(informer.isContextAvailable(c.context), c.montage) << std::hex << c.context;
    }
}

TEST_F(KorvaneActionInformer, ContextTitlesAndDocumentTypes)
{
    ActionUiHooks().documentTypeTitle = [](const QByteArray& type, QIcon*) { return "Type " + QString::fromLatin1(type); };
    const struct
    {
        uint32_t context;
        QString title;
        QList<QByteArray> types;
    } cases[] = {
        {0x10100, "Type Wave", {"Wave"}},
        {0x10101, "Type Wave", {"Wave"}},
        {0x10102, "Spectrum Editing", {"Wave"}},
        {0x10200, "Type AudioMontage", {"AudioMontage"}},
        {0x10300, "Shared Audio File and Montage", {"Wave", "AudioMontage"}},
        {0x10500, "Master Section", {"Wave", "AudioMontage"}},
        {0x10000, "Type Script", {"Script"}},
        {0x101A0, "", {}},
        {0x200, "", {"Wave", "AudioMontage", "Script"}},
        {0x300, "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(informer.contextTitle(c.context, nullptr), c.title) << std::hex << c.context;
        EXPECT_EQ(informer.contextDocumentTypes(c.context), c.types) << std::hex << c.context;
    }
}

TEST_F(KorvaneActionInformer, CommandBarTypes)
{
    const struct
    {
        uint32_t type;
        bool named;
        QByteArray key;
        QString title;
        int attribute;
        bool flag;
    } cases[] = {
        {1000, true, "Meters", "Audio Meters", 4, false},
        {1001, true, "Transport", "Transport", 4, true},
        {1006, true, "LevelMeter", "Level Meter Window", 1, false},
        {1010, true, "LiveSpectrogram", "Spectrogram Window", 4, false},
        {1020, true, "MontageTrack", "Audio Montage Track", 4, false},
        {1030, true, "LoudnessMeter", "Loudness Meter Window", 1, false},
        {1032, true, "WatchFolder", "Watch Folder Window", 4, false},
        {1014, false, "", "", 4, false},
        {11, true, "Log", "Log commands", 1, false},
        {14, true, "ToolWindow", "Tool Windows", 2, false},
    };
    for (const auto& c : cases) {
        QByteArray key;
        EXPECT_EQ(informer.categoryName(c.type, -1, key), c.named) << c.type;
        EXPECT_EQ(key, c.key) << c.type;
        EXPECT_EQ(informer.categoryTitle(c.type, -1), c.title) << c.type;
        bool flag = false;
        EXPECT_EQ(informer.commandBarStyle(c.type, -1, key, &flag), c.attribute) << c.type;
        EXPECT_EQ(flag, c.flag) << c.type;
    }
}

TEST_F(KorvaneActionInformer, ShortcutScopesAndGroups)
{
    EXPECT_EQ(informer.shortcutContext(0x100), Qt::ApplicationShortcut);
    EXPECT_EQ(informer.shortcutContext(0x101), Qt::WindowShortcut);
    EXPECT_EQ(informer.shortcutContext(0x10100), Qt::WindowShortcut);

    const char* icon = "unchanged";
    EXPECT_EQ(informer.exclusiveGroupTitle("GroupCursorTool", &icon), "Tools");
    EXPECT_STREQ(icon, "time_selection_tool");
    EXPECT_EQ(informer.exclusiveGroupTitle("GroupActRipple", &icon), "Ripple");
    EXPECT_STREQ(icon, "ripple_global");
    icon = "unchanged";
    EXPECT_EQ(informer.exclusiveGroupTitle("GroupUnknown", &icon), "");
    EXPECT_STREQ(icon, "unchanged");
}

TEST_F(KorvaneActionInformer, TitlesOfCommandsWithAParameter)
{
    static const TCommandDescriptor inserting{"ActMsInsertPlugin", nullptr, 0x10500, 0, -1, nullptr, nullptr,
                                               "Insert", nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0},
                                               0x2000, 0};
    static const TCommandDescriptor substituted{"ActTApplyNamed", nullptr, 0x200, 0, -1, nullptr, nullptr,
                                                 "Apply %1 now", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 {0, 0, 0, 0}, 0x10002000, 0};
    const TAction::TGerm insertGerm(inserting);
    const TAction::TGerm substitutedGerm(substituted);
    AppServices().pluginName = [](const QString& key) {
        return key == QLatin1String("known") ? QStringLiteral("Limiter") : QString();
    };
    const auto key = [](const char* base, const char* parameter) {
        return MakeParameterisedActionKey(QByteArray(base), QVariant(QString::fromLatin1(parameter)));
    };
    EXPECT_EQ(informer.customActionText(key("ActMsInsertPlugin", "known"), &insertGerm, true, nullptr),
              "Insert (Limiter)");
    EXPECT_EQ(informer.customActionText(key("ActMsInsertPlugin", "gone"), &insertGerm, true, nullptr), "Insert (?)");
    EXPECT_EQ(informer.customActionText(key("ActTApplyNamed", "Warm"), &substitutedGerm, true, nullptr),
              "Apply Warm now");
}

TEST(MainWorkspaceActions, TheListOfTheMainWindow)
{
    QList<QByteArray> keys;
    for (const TActionKeyText* entry = kMainWorkspaceActionKeys; entry->text; ++entry) {
        EXPECT_EQ(qstrlen(entry->text), size_t(entry->length)) << entry->text;
        keys.append(QByteArray(entry->text, entry->length));
    }
    EXPECT_EQ(keys.size(), 94);
    EXPECT_EQ(keys.first(), "ActCopyFullFilePath");
    EXPECT_EQ(keys.last(), "ActCloseWindow2");
    EXPECT_EQ(keys.count("ActEditGlobalPreferences"), 2) << "registered twice";
    EXPECT_EQ(QSet<QByteArray>(keys.begin(), keys.end()).size(), 93);
    EXPECT_EQ(FindMainWorkspaceAction("ActCloseWindow"), nullptr) << "no main window registry";
}

} // namespace
