#include "lib.qtx/source/dialogs/base/dialog_config.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/base/dialog_adapter.h"
#include "lib.qtx/source/dialogs/base/text_prompt.h"
#include "lib.qtx/source/dialogs/base/timed_preset_watcher.h"
#include "tests/lib.qtx/source/dialogs/dialog_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QInputDialog>

namespace {

// A dialog bound to a preset (through a preset box that only counts), with
// a value of its own in the configuration.
class TPresetBoxCounter : public QObject, public APresetBoxLink
{
    Q_OBJECT

public:
    QObject* presetBoxObject() override { return this; }
    void refreshTitle() override { ++titleRefreshes; }
    void markModified() override { ++modifiedMarks; }
    bool loadPresetFile(const QString& path, bool, ETypePreset, FPresetLoadContexts context) override
    {
        loads.append(path);
        contexts.append(context);
        return true;
    }

    int titleRefreshes = 0;
    int modifiedMarks = 0;
    QStringList loads;
    QList<FPresetLoadContexts> contexts;

signals:
    void signalLoadedPreset(ETypePreset type, FPresetLoadContexts context);
};

class TConfigDialog : public TDialog
{
public:
    TConfigDialog(TTestPreset* preset, QWidget* parent = nullptr, const QString& name = QStringLiteral("ConfigDialog"))
        : TDialog(parent)
    {
        setObjectName(name);
        if (preset)
            bindPreset(&box, preset);
        m_preset = preset;
    }

    void updateFromPreset() override
    {
        ++fills;
        if (m_preset)
            shownGain = m_preset->gain;
    }
    void updatePreset() override
    {
        TDialogBase::updatePreset();
        if (m_preset)
            m_preset->gain = shownGain;
    }
    void loadExtraConfig(TArchiveDeserializer& reader) override
    {
        ++extraLoads;
        extraValue = reader.readInt(-1, TArchiveKey("xtr"));
        TDialogBase::loadExtraConfig(reader);
    }
    void saveExtraConfig(TArchiveSerializer& writer, int result) override
    {
        writer.writeInt(extraValue, TArchiveKey("xtr"));
        TDialogBase::saveExtraConfig(writer, result);
    }

    TPresetBoxCounter box;
    int shownGain = 0;
    int fills = 0;
    int extraLoads = 0;
    int extraValue = -1;

private:
    TTestPreset* m_preset = nullptr;
};

class DialogConfigTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_presets.isValid()); }

    TTestPreset preset() { return TTestPreset(m_presets.path()); }
    QString lastStateFile() const { return m_presets.path() + QStringLiteral("/Presets/Test Presets/__last"); }

    TScopedCacheFolder m_cache;
    QTemporaryDir m_presets;
};

TEST(WindowConfigPath, NamesBecomeFilesBelowTheCache)
{
    TScopedCacheFolder cache;
    EXPECT_EQ(TPath(WindowConfigPath(QStringLiteral("Gain"))).toSystemPath(), cache.configFile(QStringLiteral("Gain")));
    for (const char* name : {"", "..", ".", "a/b", "a\\b"})
        EXPECT_TRUE(WindowConfigPath(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(WindowConfigPath, PlacementNames)
{
    const struct
    {
        int kind;
        const char* name;
    } cases[] = {{0, "k_op_nil"},          {1, "k_op_nearClick"},    {2, "k_op_parentCenter"},
                 {3, "k_op_parentCenterOrSo"}, {4, "k_op_mouseCenter"}, {5, "k_op_mouseTopLeft"},
                 {6, "k_op_contextCenter"}, {7, "k_op_nil"},          {-1, "k_op_nil"}};
    for (const auto& c : cases)
        EXPECT_STREQ(DialogPlacementName(c.kind), c.name);
}

TEST_F(DialogConfigTest, GeometryHistoriesAndValuesSurviveCloseAndReopen)
{
    TTestPreset first = preset();
    {
        TConfigDialog dialog(&first);
        dialog.setStoredSize(QSize(321, 123));
        dialog.addToHistory(QStringLiteral("nameEdit"), QStringLiteral("older"));
        dialog.addToHistory(QStringLiteral("nameEdit"), QStringLiteral("newer"));
        dialog.show();
        dialog.resize(420, 260);
        dialog.move(30, 40);
        ASSERT_TRUE(PumpUntil([&] { return dialog.size() == QSize(420, 260); }));
        // The first show read the (missing) file: values set now are stored.
        dialog.extraValue = 42;
        dialog.shownGain = 17;
        dialog.done(QDialog::Accepted);
    }
    ASSERT_TRUE(QFile::exists(m_cache.configFile(QStringLiteral("ConfigDialog"))));
    EXPECT_EQ(first.gain, 17);
    EXPECT_TRUE(QFile::exists(lastStateFile()));

    TTestPreset second = preset();
    TConfigDialog reopened(&second);
    reopened.show();
    EXPECT_TRUE(reopened.geometryRestored());
    EXPECT_EQ(reopened.size(), QSize(420, 260));
    EXPECT_EQ(reopened.storedSize(), QSize(321, 123));
    EXPECT_EQ(reopened.extraValue, 42);
    EXPECT_EQ(reopened.historyFor(QStringLiteral("nameEdit")),
              QStringList({QStringLiteral("newer"), QStringLiteral("older")}));
    // The preset reloaded its last-used state and the controls show it.
    EXPECT_EQ(second.gain, 17);
    EXPECT_EQ(reopened.shownGain, 17);
    EXPECT_GE(reopened.box.titleRefreshes, 1);
}

TEST_F(DialogConfigTest, FontSizeChangeDropsTheStoredGeometry)
{
    {
        TConfigDialog dialog(nullptr);
        dialog.setStoredSize(QSize(10, 10));
        dialog.resize(500, 400);
        dialog.done(QDialog::Accepted);
    }
    TConfigDialog reopened(nullptr);
    // Following the dialog font means another font size than the stored one.
    reopened.setConfigName(QStringLiteral("ConfigDialog"));
    TArchiveSerializer writer(0, "DialogConfig");
    {
        const TArchiveWriteSection section(writer, TArchiveKey("MainSettings"));
        writer.writeInt(11, TArchiveKey("FontSize"));
        writer.writeBytes(QByteArray("irrelevant").toBase64(), TArchiveKey("geo"));
    }
    WriteBytes(m_cache.configFile(QStringLiteral("ConfigDialog")), writer.data());
    reopened.show();
    EXPECT_FALSE(reopened.geometryRestored());
    EXPECT_EQ(reopened.storedSize(), QSize(-1, -1));
}

TEST_F(DialogConfigTest, PlacementOtherThanParentReadsNoMainSettings)
{
    {
        TConfigDialog dialog(nullptr);
        dialog.setStoredSize(QSize(50, 60));
        dialog.addToHistory(QStringLiteral("edit"), QStringLiteral("kept"));
        dialog.resize(333, 222);
        dialog.done(QDialog::Accepted);
    }
    for (const int kind : {k_op_nearClick, k_op_parentCenter, k_op_mouseCenter, k_op_mouseTopLeft, k_op_contextCenter}) {
        TConfigDialog reopened(nullptr);
        reopened.setPlacement(kind);
        reopened.show();
        EXPECT_FALSE(reopened.geometryRestored()) << kind;
        EXPECT_EQ(reopened.storedSize(), QSize(-1, -1)) << kind;
        EXPECT_EQ(reopened.historyFor(QStringLiteral("edit")), QStringList{QStringLiteral("kept")}) << kind;
        reopened.hide();
    }
}

TEST_F(DialogConfigTest, ParentRectangleDecidesWhetherTheRestoredPositionStays)
{
    QWidget parent;
    parent.setGeometry(100, 100, 300, 200);
    parent.show();
    ASSERT_TRUE(PumpUntil([&] { return parent.isVisible(); }));
    {
        TConfigDialog dialog(nullptr, &parent);
        dialog.setWindowFlags(Qt::Dialog);
        dialog.setPlacement(k_op_parentCenterOrSo);
        dialog.done(QDialog::Accepted);
    }
    {
        TConfigDialog same(nullptr, &parent);
        same.setWindowFlags(Qt::Dialog);
        same.setPlacement(k_op_parentCenterOrSo);
        same.show();
        EXPECT_EQ(same.placement(), k_op_nil);
        same.hide();
    }
    parent.move(150, 120);
    ASSERT_TRUE(PumpUntil([&] { return parent.pos() == QPoint(150, 120); }));
    TConfigDialog moved(nullptr, &parent);
    moved.setWindowFlags(Qt::Dialog);
    moved.setPlacement(k_op_parentCenterOrSo);
    moved.show();
    EXPECT_EQ(moved.placement(), k_op_parentCenterOrSo);
}

TEST_F(DialogConfigTest, NoConfigFileFlagReadsAndWritesNothing)
{
    TTestPreset values = preset();
    TConfigDialog dialog(&values);
    dialog.setConfigFlags(kNoConfigFile);
    dialog.show();
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(dialog.extraLoads, 0);
    EXPECT_FALSE(QFile::exists(m_cache.configFile(QStringLiteral("ConfigDialog"))));
}

TEST_F(DialogConfigTest, UnnamedDialogKeepsNoFile)
{
    TConfigDialog dialog(nullptr, nullptr, QString());
    EXPECT_TRUE(dialog.configFilePath().isEmpty());
    dialog.show();
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(QDir(m_cache.path() + QStringLiteral("/Window Config")).entryList(QDir::Files).isEmpty());
    // The dialog still reads its defaults.
    EXPECT_EQ(dialog.extraLoads, 1);
}

TEST_F(DialogConfigTest, CancelledModalDialogKeepsThePreviousLastState)
{
    TTestPreset values = preset();
    values.gain = 5;
    ASSERT_TRUE(values.saveLastState(nullptr, QString()));
    const QByteArray before = ReadBytes(lastStateFile());

    TConfigDialog modal(&values);
    modal.shownGain = 9;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.done(QDialog::Rejected);
    EXPECT_EQ(ReadBytes(lastStateFile()), before);

    TTestPreset modelessValues = preset();
    TConfigDialog modeless(&modelessValues);
    modeless.setModeless();
    modeless.setAttribute(Qt::WA_DeleteOnClose, false);
    modeless.shownGain = 9;
    modeless.done(QDialog::Rejected);
    EXPECT_NE(ReadBytes(lastStateFile()), before);
    TTestPreset reread = preset();
    ASSERT_TRUE(reread.loadLastState(true, QString()));
    EXPECT_EQ(reread.gain, 9);
}

TEST_F(DialogConfigTest, StoreModeNeverAndAlways)
{
    TTestPreset values = preset();
    TConfigDialog never(&values);
    never.setLastSettingsStoreMode(2);
    never.done(QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(lastStateFile()));

    TConfigDialog always(&values);
    always.setWindowModality(Qt::ApplicationModal);
    always.setLastSettingsStoreMode(1);
    always.done(QDialog::Rejected);
    EXPECT_TRUE(QFile::exists(lastStateFile()));
}

struct DamagedConfigCase
{
    const char* name;
    std::function<QByteArray(const QByteArray&)> damage;
};

class DialogConfigDamageTest : public DialogConfigTest, public testing::WithParamInterface<DamagedConfigCase>
{
};

TEST_P(DialogConfigDamageTest, DamagedFileOpensWithDefaults)
{
    {
        TConfigDialog dialog(nullptr);
        dialog.extraValue = 42;
        dialog.addToHistory(QStringLiteral("edit"), QStringLiteral("text"));
        dialog.resize(300, 200);
        dialog.done(QDialog::Accepted);
    }
    const QString file = m_cache.configFile(QStringLiteral("ConfigDialog"));
    WriteBytes(file, GetParam().damage(ReadBytes(file)));
    TConfigDialog reopened(nullptr);
    reopened.show();
    EXPECT_FALSE(reopened.geometryRestored());
    EXPECT_EQ(reopened.extraValue, -1);
    EXPECT_TRUE(reopened.historyFor(QStringLiteral("edit")).isEmpty());
    EXPECT_EQ(reopened.configState(), 0);
}

QByteArray ForeignRoot(const QByteArray&)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    writer.writeInt(42, TArchiveKey("xtr"));
    return writer.data();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DialogConfigDamageTest,
    testing::Values(DamagedConfigCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
                    DamagedConfigCase{"Truncated", [](const QByteArray& good) { return good.left(good.size() / 2); }},
                    DamagedConfigCase{"Garbage", [](const QByteArray& good) { return QByteArray(good.size(), 'Z'); }},
                    DamagedConfigCase{"ForeignRoot", ForeignRoot}),
    [](const testing::TestParamInfo<DamagedConfigCase>& info) { return std::string(info.param.name); });

TEST_F(DialogConfigTest, PlacementByKind)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Without a parent, placement 2 computes nothing: the window goes to
        // the origin, kept on the screen.
        TConfigDialog dialog(nullptr, nullptr, QStringLiteral("Placed"));
        dialog.setConfigFlags(kNoConfigFile);
        dialog.setPlacement(k_op_parentCenter);
        dialog.resize(100, 80);
        dialog.show();
        EXPECT_EQ(dialog.pos(), screen.topLeft());
    }
    {
        QWidget parent;
        parent.setGeometry(200, 150, 400, 300);
        parent.show();
        ASSERT_TRUE(PumpUntil([&] { return parent.isVisible(); }));
        const QRect parentFrame = parent.frameGeometry();
        // A press long ago: the rule of placement 3, which centres on the
        // parent here.
        SetLastPress(ElapsedMilliseconds() - 600, QPoint(5, 5));
        TConfigDialog dialog(nullptr, &parent, QStringLiteral("Placed"));
        dialog.setWindowFlags(Qt::Dialog);
        dialog.setConfigFlags(kNoConfigFile);
        dialog.setPlacement(k_op_nearClick);
        dialog.resize(100, 80);
        dialog.move(0, 0);
        dialog.show();
        EXPECT_EQ(dialog.pos(), QPoint(parentFrame.left() + (parentFrame.width() - 100) / 2,
                                       parentFrame.top() + (parentFrame.height() - 80) / 2));
    }
}

// ---- Adapter, watcher and prompt.

TEST_F(DialogConfigTest, AdapterAcceptsLikeOkAndOutlivesTheDialog)
{
    TTestPreset values = preset();
    auto* dialog = new TConfigDialog(&values);
    dialog->shownGain = 3;
    TDialogAdapter adapter(dialog);
    // A plain child widget without frame (Qt keeps the widget type bit).
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowTitleHint));
    adapter.accept();
    EXPECT_EQ(values.gain, 3);
    EXPECT_TRUE(QFile::exists(m_cache.configFile(QStringLiteral("ConfigDialog"))));

    QPointer<TDialog> guarded(dialog);
    delete dialog;
    adapter.accept();
    NotifyEmbeddedDialog(guarded, 1);
    EXPECT_EQ(adapter.dialog(), nullptr);
}

TEST(DialogAdapter, NotificationReachesALivingDialog)
{
    class TNotified : public TDialog
    {
    public:
        void hostNotify(int value) override { values.append(value); }
        QList<int> values;
    };
    TNotified dialog;
    NotifyEmbeddedDialog(QPointer<TDialog>(&dialog), 4);
    EXPECT_EQ(dialog.values, QList<int>{4});
}

TEST_F(DialogConfigTest, WatcherCopiesControlsOnlyWhenIdleAndBound)
{
    TTestPreset values = preset();
    TConfigDialog bound(&values);
    bound.setConfigFlags(kNoConfigFile);
    new TTimedPresetWatcher(&bound);
    {
        const TDialogBase::ScopedUpdate filling(bound);
        bound.shownGain = 8;
        PumpFor(std::chrono::milliseconds(700));
        EXPECT_EQ(values.gain, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return values.gain == 8; }, std::chrono::seconds(3)));
    EXPECT_GE(bound.box.titleRefreshes, 1);

    TTestPreset other = preset();
    TConfigDialog unbound(nullptr);
    unbound.setConfigFlags(kNoConfigFile);
    new TTimedPresetWatcher(&unbound);
    unbound.shownGain = 8;
    PumpFor(std::chrono::milliseconds(700));
    EXPECT_EQ(other.gain, 0);
}

TEST(TextPrompt, OnlyAChangedAcceptedTextCounts)
{
    struct TCase
    {
        const char* name;
        const char* typed; // null: cancel
        bool result;
    };
    for (const TCase& c : {TCase{"unchanged", "initial", false}, TCase{"changed", "renamed", true},
                           TCase{"cancelled", nullptr, false}}) {
        TModalAnswerer answer([&c](QWidget* widget) {
            auto* prompt = static_cast<QInputDialog*>(widget);
            if (!c.typed) {
                prompt->reject();
                return;
            }
            prompt->setTextValue(QString::fromLatin1(c.typed));
            prompt->accept();
        });
        QString result = QStringLiteral("untouched");
        EXPECT_EQ(AskForText(nullptr, QStringLiteral("Rename"), QStringLiteral("Name:"), QStringLiteral("initial"), result),
                  c.result)
            << c.name;
        EXPECT_EQ(result, c.result ? QStringLiteral("renamed") : QStringLiteral("untouched")) << c.name;
        EXPECT_EQ(answer.title, QStringLiteral("Rename")) << c.name;
    }
}

TEST_F(DialogConfigTest, LoadPresetByNameGoesThroughTheBox)
{
    TTestPreset values = preset();
    TConfigDialog dialog(&values);
    EXPECT_TRUE(dialog.loadPresetByName(QStringLiteral("Loud")));
    ASSERT_EQ(dialog.box.loads.size(), 1);
    EXPECT_EQ(TPath(dialog.box.loads[0]).toSystemPath(), m_presets.path() + QStringLiteral("/Presets/Test Presets/Loud.dat"));
    EXPECT_EQ(int(dialog.box.contexts[0]), 129);

    TConfigDialog unbound(nullptr);
    EXPECT_FALSE(unbound.loadPresetByName(QStringLiteral("Loud")));
}

TEST_F(DialogConfigTest, LoadedPresetFillsTheControls)
{
    TTestPreset values = preset();
    TConfigDialog dialog(&values);
    values.gain = 12;
    emit dialog.box.signalLoadedPreset(kPresetFile, kLoadByUser);
    EXPECT_EQ(dialog.shownGain, 12);
    dialog._OnNewSetting();
    EXPECT_EQ(dialog.box.modifiedMarks, 1);
}

} // namespace

#include "dialog_config_test.moc"
