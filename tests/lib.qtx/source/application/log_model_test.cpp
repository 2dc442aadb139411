#include "lib.qtx/source/application/log_model.h"

#include "foundation/logging/log_switches.h"
#include "lib.qtx/source/application/app_log.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <thread>
#include <tuple>
#include <vector>

namespace {

// The arguments of every emission of one signal, in order.
template <typename... Args>
class TLogModelRecorder
{
public:
    template <typename Signal>
    TLogModelRecorder(TLogModel* model, Signal signal)
    {
        QObject::connect(model, signal, &m_context, [this](Args... args) { calls.emplace_back(args...); });
    }
    qsizetype size() const { return qsizetype(calls.size()); }
    std::vector<std::tuple<Args...>> calls;

private:
    QObject m_context;
};

using TBoolRecorder = TLogModelRecorder<bool>;
using TCountRecorder = TLogModelRecorder<int>;
using TRangeRecorder = TLogModelRecorder<QModelIndex, QModelIndex>;

// The model is one per process: every test starts it empty, with every
// type shown.
class LogModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model().clear();
        LogModelSettings() = TLogModelSettings();
    }
    void TearDown() override
    {
        model().clear();
        LogModelSettings() = TLogModelSettings();
        GuiHooks().schemeColor = nullptr;
    }

    static TLogModel& model() { return TheLogModel(); }

    static QStringList visibleTexts()
    {
        QStringList texts;
        for (const TLogModelEntry& entry : model().visibleEntries())
            texts.append(entry.text);
        return texts;
    }
};

TEST_F(LogModelTest, TextsAreTrimmedAndBlankOnesDropped)
{
    TRangeRecorder changed(&model(), &TLogModel::dataChanged);
    TCountRecorder count(&model(), &TLogModel::signalNewItemNumber);
    AddLogModelEntry(kLogInfo, QStringLiteral("  x\r\n"));
    EXPECT_EQ(visibleTexts(), QStringList{"x"});
    AddLogModelEntry(kLogInfo, QStringLiteral(" \t\r\n \n"));
    EXPECT_EQ(model().allEntries().size(), 1);
    EXPECT_EQ(changed.size(), 1) << "a blank text emits nothing";
    EXPECT_EQ(count.size(), 1);
}

TEST_F(LogModelTest, HasSignalsFireOncePerRunBetweenClears)
{
    TBoolRecorder warnings(&model(), &TLogModel::signalHasWarnings);
    TBoolRecorder errors(&model(), &TLogModel::signalHasErrors);
    AddLogModelEntry(kLogWarning, QStringLiteral("w1"));
    AddLogModelEntry(kLogWarning, QStringLiteral("w2"));
    AddLogModelEntry(kLogError, QStringLiteral("e1"));
    AddLogModelEntry(kLogError, QStringLiteral("e2"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(std::get<0>(warnings.calls.at(0)));
    ASSERT_EQ(errors.size(), 1);

    ClearLogModel();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_FALSE(std::get<0>(warnings.calls.at(1)));
    EXPECT_FALSE(std::get<0>(errors.calls.at(1)));
    AddLogModelEntry(kLogWarning, QStringLiteral("w3"));
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(std::get<0>(warnings.calls.at(2)));
}

// Which types become rows under the settings; every accepted entry is kept.
TEST_F(LogModelTest, VisibilityFollowsTheSettings)
{
    struct TCase
    {
        const char* name;
        bool showInfos, showWarnings, showErrors;
        QStringList visible;
        bool warningSignal;
    };
    const TCase cases[] = {
        {"all shown", true, true, true, {"i", "w", "e"}, true},
        {"warnings hidden", true, false, true, {"i", "e"}, true},
        {"only errors", false, false, true, {"e"}, true},
        {"nothing shown", false, false, false, {}, true},
    };
    for (const TCase& c : cases) {
        model().clear();
        LogModelSettings().showInfos = c.showInfos;
        LogModelSettings().showWarnings = c.showWarnings;
        LogModelSettings().showErrors = c.showErrors;
        TBoolRecorder warnings(&model(), &TLogModel::signalHasWarnings);
        for (const auto& [type, text] : {std::pair{kLogInfo, "i"}, {kLogWarning, "w"}, {kLogError, "e"},
                                         {kLogFurtherError, "f"}})
            AddLogModelEntry(type, QString::fromLatin1(text));
        EXPECT_EQ(visibleTexts(), c.visible) << c.name;
        EXPECT_EQ(model().allEntries().size(), 4) << c.name;
        EXPECT_EQ(warnings.size() == 1, c.warningSignal) << c.name;
    }
}

TEST_F(LogModelTest, FurtherErrorsAreKeptButNeverShownOrSignalled)
{
    TBoolRecorder errors(&model(), &TLogModel::signalHasErrors);
    TCountRecorder count(&model(), &TLogModel::signalNewItemNumber);
    AddLogModelEntry(kLogFurtherError, QStringLiteral("f"));
    EXPECT_EQ(model().allEntries(), (QList<TLogModelEntry>{{kLogFurtherError, "f"}}));
    EXPECT_TRUE(model().visibleEntries().isEmpty());
    EXPECT_EQ(errors.size(), 0);
    EXPECT_EQ(count.size(), 0);
}

TEST_F(LogModelTest, RowsChangeInPlaceWithinTheFixedCapacity)
{
    EXPECT_EQ(model().rowCount(), TLogModel::kRowCapacity);
    EXPECT_EQ(model().columnCount(), 1);
    EXPECT_FALSE(model().data(model().index(0, 0)).isValid());
    EXPECT_EQ(model().rowCount(model().index(0, 0)), 0);

    AddLogModelEntry(kLogInfo, QStringLiteral("a"));
    TRangeRecorder changed(&model(), &TLogModel::dataChanged);
    TCountRecorder count(&model(), &TLogModel::signalNewItemNumber);
    model().appendBatch({{kLogInfo, "b"}, {kLogWarning, "c"}});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(std::get<0>(changed.calls.at(0)).row(), 1);
    EXPECT_EQ(std::get<1>(changed.calls.at(0)).row(), 2);
    ASSERT_EQ(count.size(), 1);
    EXPECT_EQ(std::get<0>(count.calls.at(0)), 3);
    EXPECT_EQ(model().data(model().index(2, 0)).toString(), "c");
    EXPECT_FALSE(model().data(model().index(3, 0)).isValid());
    EXPECT_FALSE(model().data(model().index(2, 0), Qt::ToolTipRole).isValid());
}

TEST_F(LogModelTest, ABatchBeyondTheCapacityIsDroppedWhole)
{
    QList<TLogModelEntry> many(TLogModel::kRowCapacity - 1, TLogModelEntry{kLogInfo, "x"});
    model().appendBatch(many);
    ASSERT_EQ(model().allEntries().size(), TLogModel::kRowCapacity - 1);
    AddLogModelEntry(kLogInfo, QStringLiteral("last"));
    EXPECT_EQ(model().allEntries().size(), TLogModel::kRowCapacity);
    TCountRecorder count(&model(), &TLogModel::signalNewItemNumber);
    AddLogModelEntry(kLogError, QStringLiteral("dropped"));
    EXPECT_EQ(model().allEntries().size(), TLogModel::kRowCapacity);
    EXPECT_FALSE(model().hasErrors()) << "a dropped batch signals nothing";
    EXPECT_EQ(count.size(), 0);
    ClearLogModel();
    AddLogModelEntry(kLogInfo, QStringLiteral("again"));
    EXPECT_EQ(visibleTexts(), QStringList{"again"});
}

TEST_F(LogModelTest, ClearingAnEmptyModelEmitsNothing)
{
    TRangeRecorder changed(&model(), &TLogModel::dataChanged);
    TBoolRecorder warnings(&model(), &TLogModel::signalHasWarnings);
    ClearLogModel();
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(warnings.size(), 0);

    AddLogModelEntry(kLogInfo, QStringLiteral("a"));
    TCountRecorder count(&model(), &TLogModel::signalNewItemNumber);
    ClearLogModel();
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(std::get<0>(changed.calls.at(1)).row(), 0);
    EXPECT_EQ(std::get<1>(changed.calls.at(1)).row(), TLogModel::kRowCapacity - 1);
    ASSERT_EQ(count.size(), 1);
    EXPECT_EQ(std::get<0>(count.calls.at(0)), 0);
}

// Other threads never touch the model: their additions and clears arrive
// on the main thread, in order, without waiting for it.
TEST_F(LogModelTest, OtherThreadsHandTheirChangesToTheMainThread)
{
    std::thread worker([] {
        for (int i = 0; i < 100; ++i)
            AddLogModelEntry(kLogInfo, QString::number(i));
    });
    worker.join();
    EXPECT_TRUE(model().allEntries().isEmpty()) << "nothing changes outside the main thread";
    ASSERT_TRUE(PumpUntil([] { return model().allEntries().size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(model().visibleEntries().at(i).text, QString::number(i));

    std::thread clearer([] { ClearLogModel(); });
    clearer.join();
    EXPECT_EQ(model().allEntries().size(), 100);
    ASSERT_TRUE(PumpUntil([] { return model().allEntries().isEmpty(); }));
}

TEST_F(LogModelTest, ColoursAndFontComeFromTheSchemeAndTheRegistry)
{
    model().appendBatch({{kLogInfo, "i"}, {kLogWarning, "w"}, {kLogError, "e"}});
    EXPECT_FALSE(model().data(model().index(1, 0), Qt::ForegroundRole).isValid()) << "no scheme installed";
    GuiHooks().schemeColor = [](int role) { return role == 4 ? QColor(Qt::yellow) : role == 3 ? QColor(Qt::red) : QColor(); };
    EXPECT_FALSE(model().data(model().index(0, 0), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model().data(model().index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(model().data(model().index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    TFontRegistry::create();
    const QFont font = model().data(model().index(0, 0), Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.family(), QStringLiteral("Consolas"));
    EXPECT_EQ(font.pointSize(), 9);
    TFontRegistry::destroy();
    EXPECT_FALSE(model().data(model().index(0, 0), Qt::FontRole).isValid());
}

TEST_F(LogModelTest, ModelLogsFeedTheModelAndTheWindowSwitchGatesOtherMessages)
{
    TLogConfig config;
    config.outputs = TLogConfig::kOutputModel;
    const int id = OpenLog(config);
    ASSERT_GT(id, 0);
    FindLog(id)->write(kLogWarning, QStringLiteral("from a log"), true);
    EXPECT_EQ(visibleTexts(), QStringList{"from a log"});
    CloseAllLogs();

    TLogSwitches& switches = LogSwitches();
    const bool logging = switches.logging.load();
    const bool window = switches.logWindow.load();
    switches.logging = true;
    switches.logWindow = false;
    AddLogModelEntryIfLogWindow(kLogInfo, QStringLiteral("hidden"));
    switches.logWindow = true;
    AddLogModelEntryIfLogWindow(kLogInfo, QStringLiteral("shown"));
    switches.logging = logging;
    switches.logWindow = window;
    EXPECT_EQ(visibleTexts(), (QStringList{"from a log", "shown"}));
}

} // namespace
