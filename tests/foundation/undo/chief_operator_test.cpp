#include "foundation/undo/chief_operator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The program's snapshot kinds and a few of our own.
constexpr TOperationInfo kSnapshot("TOp_ApplyWaveControlSnapshot", 28, 142, "Apply Snapshot");
constexpr TOperationInfo kSnapshotIM("TOp_ApplyWaveControlSnapshotIM", 30, 13, "Apply Snapshot");
constexpr TOperationInfo kMontageSnapshotIM("TOp_ApplyMontageSnapshotIM", 26, 141, "Apply Snapshot");
constexpr TOperationInfo kPlain("TOp_Plain", 9, TOperationInfo::kRecorded, "Plain");
constexpr TOperationInfo kNoWindow("TOp_NoWindow", 12, TOperationInfo::kMergeWithPredecessors | TOperationInfo::kRecorded,
                                   nullptr);
constexpr TOperationInfo kLater("TOp_Later", 9,
                                TOperationInfo::kMergeWithPredecessors | TOperationInfo::kRecorded
                                    | TOperationInfo::kMergeLater,
                                nullptr);
constexpr TOperationInfo kTransient("TOp_Transient", 13, TOperationInfo::kRecorded | TOperationInfo::kTransient,
                                    nullptr);
constexpr TOperationInfo kUnrecorded("TOp_Unrecorded", 14, 0, nullptr);

// An arbitrary fixed time of day for first executions, so that merge
// windows do not depend on the clock.
const QTime kBase(12, 0);

struct TJournal
{
    std::vector<std::string> events;
    std::vector<int> deleted;
    std::vector<TOperationNotice> notices;
    int viewState = 0;
};

class TTestChief : public TChiefOperator
{
public:
    TTestChief(TJournal& journal, int32_t maxAgeSeconds = 0)
        : TChiefOperator("Test", maxAgeSeconds)
        , journal(journal)
    {
    }

    TJournal& journal;

protected:
    void restoreState(const QVariant& state) override
    {
        journal.viewState = state.toInt();
        journal.events.push_back("restore " + std::to_string(state.toInt()));
    }
    QVariant captureState(int) override
    {
        journal.events.push_back("capture " + std::to_string(journal.viewState));
        return journal.viewState;
    }
    void aboutToRemove(TOperation* operation) override;
    void historyChanged() override { journal.events.push_back("changed"); }
    void operationDone(const TOperationNotice& notice) override { journal.notices.push_back(notice); }
};

class TTestOp : public TOperation
{
public:
    TTestOp(TTestChief& chief, const TOperationInfo& info, int id, int firstDoneMs = 0)
        : TOperation(info, &chief)
        , chief(chief)
        , id(id)
        , m_journal(chief.journal)
    {
        firstDoneTime = kBase.addMSecs(firstDoneMs);
    }
    // The chief's base may delete its operations after the test chief itself
    // is gone: the journal is reached without it.
    ~TTestOp() override { m_journal.deleted.push_back(id); }

    void apply(int mode) override
    {
        EXPECT_EQ(mode, 1);
        if (throwOnRedo)
            throw std::runtime_error("redo");
        chief.journal.viewState = id;
        chief.journal.events.push_back("apply " + std::to_string(id));
    }
    void undo(int mode) override
    {
        EXPECT_EQ(mode, 1);
        if (throwOnUndo)
            throw std::runtime_error("undo");
        if (nested)
            nestedResult = chief.undoOperation(nested);
        chief.journal.events.push_back("undo " + std::to_string(id));
    }
    bool execute() override
    {
        if (throwOnExecute)
            throw std::runtime_error("execute");
        if (executes)
            apply(1);
        return executes;
    }
    bool mergeWith(TOperation& older) override
    {
        if (acceptsMerge)
            absorbed.push_back(static_cast<TTestOp&>(older).id);
        return acceptsMerge;
    }

    TTestChief& chief;
    int id;
    bool executes = true;
    bool throwOnExecute = false;
    bool throwOnUndo = false;
    bool throwOnRedo = false;
    bool acceptsMerge = true;
    TOperation* nested = nullptr;
    bool nestedResult = true;
    std::vector<int> absorbed;

private:
    TJournal& m_journal;
};

void TTestChief::aboutToRemove(TOperation* operation)
{
    journal.events.push_back(operation ? "remove " + std::to_string(static_cast<TTestOp*>(operation)->id)
                                       : std::string("remove all"));
}

std::vector<int> HistoryIds(const TChiefOperator& chief)
{
    std::vector<int> ids;
    for (TOperation* op = chief.history().head(); op; op = TFlexList<TOperation>::next(op))
        ids.push_back(static_cast<TTestOp*>(op)->id);
    return ids;
}

int IdOf(const TOperation* op)
{
    return op ? static_cast<const TTestOp*>(op)->id : 0;
}

class ChiefOperatorTest : public ::testing::Test
{
protected:
    TTestOp* make(const TOperationInfo& info, int id, int firstDoneMs = 0)
    {
        return new TTestOp(chief, info, id, firstDoneMs);
    }
    TTestOp* run(const TOperationInfo& info, int id, int firstDoneMs = 0)
    {
        TTestOp* op = make(info, id, firstDoneMs);
        EXPECT_TRUE(chief.executeOperation(op));
        return op;
    }

    TJournal journal;
    TTestChief chief{journal};
};

// ---------------------------------------------------------------- merge rules

struct TStep
{
    const TOperationInfo* info;
    int firstDoneMs;
    bool acceptsMerge = true;
    int64_t kindValue1 = 0;
    bool neverMerge = false;
    bool alwaysMerge = false;
};

struct TMergeCase
{
    const char* name;
    std::vector<TStep> steps;
    std::vector<int> history; // ids, 1-based in step order
};

void PrintTo(const TMergeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChiefOperatorMergeTest : public ChiefOperatorTest, public ::testing::WithParamInterface<TMergeCase>
{
};

TEST_P(ChiefOperatorMergeTest, LeavesTheExpectedHistory)
{
    const TMergeCase& c = GetParam();
    int id = 0;
    for (const TStep& step : c.steps) {
        TTestOp* op = make(*step.info, ++id, step.firstDoneMs);
        op->acceptsMerge = step.acceptsMerge;
        op->kindValue1 = step.kindValue1;
        op->neverMerge = step.neverMerge;
        op->alwaysMerge = step.alwaysMerge;
        ASSERT_TRUE(chief.executeOperation(op));
    }
    EXPECT_EQ(HistoryIds(chief), c.history);
    EXPECT_EQ(chief.countedOps(), int32_t(c.history.size()));
    EXPECT_EQ(chief.firstUndone(), nullptr);
}

const TMergeCase kMergeCases[] = {
    {"ImmediateWithin500msMerge", {{&kSnapshotIM, 0}, {&kSnapshotIM, 300}}, {2}},
    {"ImmediateExactly500msApartMerge", {{&kSnapshotIM, 0}, {&kSnapshotIM, 500}}, {2}},
    {"Immediate600msApartStay", {{&kSnapshotIM, 0}, {&kSnapshotIM, 600}}, {1, 2}},
    {"WindowCountsFromEachOlderFirstExecution", {{&kSnapshotIM, 0}, {&kSnapshotIM, 300}, {&kSnapshotIM, 900}}, {2, 3}},
    {"RunInsideTheWindowCollapses", {{&kSnapshotIM, 0}, {&kSnapshotIM, 200}, {&kSnapshotIM, 400}}, {3}},
    {"RefusedMergeKeepsBoth", {{&kSnapshotIM, 0}, {&kSnapshotIM, 300, false}}, {1, 2}},
    {"OtherKindValueDoesNotMerge", {{&kSnapshotIM, 0, true, 1}, {&kSnapshotIM, 300, true, 2}}, {1, 2}},
    {"NeverMergeOnTheNewer", {{&kSnapshotIM, 0}, {&kSnapshotIM, 300, true, 0, true}}, {1, 2}},
    {"NeverMergeOnTheOlder", {{&kSnapshotIM, 0, true, 0, true}, {&kSnapshotIM, 300}}, {1, 2}},
    {"WithoutWindowFlagAnyAgeMerges", {{&kNoWindow, 0}, {&kNoWindow, 10000}}, {2}},
    {"MergeableStaySeparateWhileAlone", {{&kSnapshot, 0}, {&kSnapshot, 300}}, {1, 2}},
    {"MergeableCollapseWhenAnotherKindFollows", {{&kSnapshot, 0}, {&kSnapshot, 300}, {&kPlain, 400}}, {2, 3}},
    {"MergeableTooFarApartStayAfterAnotherKind", {{&kSnapshot, 0}, {&kSnapshot, 600}, {&kPlain, 700}}, {1, 2, 3}},
    {"MergeableRefusedStayAfterAnotherKind", {{&kSnapshot, 0}, {&kSnapshot, 300, false}, {&kPlain, 400}}, {1, 2, 3}},
    {"AlwaysMergeActsWithoutTheMergeFlag", {{&kSnapshot, 0}, {&kSnapshot, 300, true, 0, false, true}}, {2}},
    {"ImmediateAndNormalSnapshotNeverMerge", {{&kSnapshot, 0}, {&kSnapshotIM, 100}, {&kPlain, 200}}, {1, 2, 3}},
    {"WaveAndMontageImmediateNeverMerge", {{&kSnapshotIM, 0}, {&kMontageSnapshotIM, 100}}, {1, 2}},
    {"MergeLaterCollapsesTheRunBeforeIt", {{&kLater, 0}, {&kLater, 100}, {&kLater, 200}}, {2, 3}},
    {"MergeLaterLeavesAPairAlone", {{&kLater, 0}, {&kLater, 100}}, {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Rules, ChiefOperatorMergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChiefOperatorTest, AbsorbedOperationIsHandedToTheNewerAndDeleted)
{
    run(kSnapshotIM, 1, 0);
    TTestOp* second = run(kSnapshotIM, 2, 300);
    EXPECT_EQ(second->absorbed, std::vector<int>{1});
    EXPECT_EQ(journal.deleted, std::vector<int>{1});
}

TEST_F(ChiefOperatorTest, IsSameKindComparesEveryQualifier)
{
    struct Case
    {
        const char* name;
        void (*change)(TOperation&);
        bool same;
    };
    class TVariantOp : public TTestOp
    {
    public:
        using TTestOp::TTestOp;
        bool kindVariant() const override { return true; }
    };
    const Case cases[] = {
        {"identical", [](TOperation&) {}, true},
        {"kindValue1", [](TOperation& op) { op.kindValue1 = 5; }, false},
        {"kindValue2", [](TOperation& op) { op.kindValue2 = 5; }, false},
        {"kindKey", [](TOperation& op) { op.kindKey = "x"; }, false},
        {"info key", [](TOperation& op) { op.info = &kMontageSnapshotIM; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestOp a(chief, kSnapshotIM, 1);
        TTestOp b(chief, kSnapshotIM, 2);
        c.change(b);
        EXPECT_EQ(a.isSameKind(b), c.same);
        EXPECT_EQ(b.isSameKind(a), c.same);
    }
    TTestOp plain(chief, kSnapshotIM, 1);
    TVariantOp variant(chief, kSnapshotIM, 2);
    EXPECT_FALSE(plain.isSameKind(variant));
    // Same key text at another address is the same kind.
    static const TOperationInfo copy("TOp_ApplyWaveControlSnapshotIM", 30, 13, nullptr);
    TTestOp other(chief, copy, 3);
    EXPECT_TRUE(plain.isSameKind(other));
}

TEST_F(ChiefOperatorTest, MergePredicatesFollowTheFlags)
{
    struct Case
    {
        const TOperationInfo* info;
        bool neverMerge;
        bool alwaysMerge;
        bool canMerge;
        bool mergeable;
    };
    const Case cases[] = {
        {&kSnapshotIM, false, false, true, true}, {&kSnapshot, false, false, false, true},
        {&kPlain, false, false, false, false},    {&kPlain, false, true, true, false},
        {&kSnapshotIM, true, true, false, false}, {&kSnapshot, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info->key);
        TTestOp op(chief, *c.info, 1);
        op.neverMerge = c.neverMerge;
        op.alwaysMerge = c.alwaysMerge;
        EXPECT_EQ(op.canMergeWithPredecessors(), c.canMerge);
        EXPECT_EQ(op.isMergeable(), c.mergeable);
    }
}

TEST_F(ChiefOperatorTest, InfoTextIsNameAndDescription)
{
    TTestOp named(chief, kSnapshot, 1);
    EXPECT_EQ(named.operationName(), QStringLiteral("Apply Snapshot"));
    EXPECT_EQ(named.operationDescription(), QStringLiteral("Apply Snapshot"));
    TTestOp unnamed(chief, kLater, 2);
    EXPECT_EQ(unnamed.operationName(), QString());
    EXPECT_STREQ(kLater.nameText, "");
    EXPECT_STREQ(kLater.descriptionText, "");
}

// ---------------------------------------------------------------- execute

TEST_F(ChiefOperatorTest, RefusedOrThrowingExecuteIsDeletedWithoutAnyHook)
{
    run(kPlain, 1);
    journal.events.clear();
    journal.notices.clear();
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        journal.deleted.clear();
        TTestOp* op = make(kPlain, 2);
        op->executes = false;
        op->throwOnExecute = throws;
        EXPECT_FALSE(chief.executeOperation(op));
        EXPECT_EQ(journal.deleted, std::vector<int>{2});
        EXPECT_EQ(HistoryIds(chief), std::vector<int>{1});
        EXPECT_TRUE(journal.events.empty());
        EXPECT_TRUE(journal.notices.empty());
    }
}

TEST_F(ChiefOperatorTest, RefusedOperationThatTheCallerKeepsIsNotDeleted)
{
    TTestOp op(chief, kPlain, 1);
    op.executes = false;
    op.deleteWhenDropped = false;
    EXPECT_FALSE(chief.executeOperation(&op));
    EXPECT_TRUE(journal.deleted.empty());
    EXPECT_TRUE(chief.history().isEmpty());
    EXPECT_EQ(op.doneState, TOperation::kNew);
}

TEST_F(ChiefOperatorTest, ExecutedOperationIsDoneStampedAndAnnounced)
{
    TTestOp* op = make(kPlain, 1);
    op->firstDoneTime = QTime();
    ASSERT_TRUE(chief.executeOperation(op));
    EXPECT_EQ(op->doneState, TOperation::kDone);
    EXPECT_TRUE(op->lastChangeTime.isValid());
    EXPECT_EQ(op->firstDoneTime, op->lastChangeTime);
    ASSERT_EQ(journal.notices.size(), 1u);
    EXPECT_EQ(journal.notices[0].kind, TOperationNotice::kExecuted);
    EXPECT_EQ(journal.notices[0].flags, kPlain.flags);
    EXPECT_STREQ(journal.notices[0].key, "TOp_Plain");
    EXPECT_EQ(chief.lastDoneOperation(), op);
}

TEST_F(ChiefOperatorTest, NewOperationAfterTwoUndosDeletesTheUndonePart)
{
    run(kPlain, 1);
    run(kPlain, 2);
    run(kPlain, 3);
    ASSERT_TRUE(chief.undoStep());
    ASSERT_TRUE(chief.undoStep());
    EXPECT_EQ(IdOf(chief.firstUndone()), 2);
    journal.events.clear();
    run(kPlain, 4);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 4}));
    EXPECT_EQ(chief.firstUndone(), nullptr);
    EXPECT_EQ(journal.deleted, (std::vector<int>{2, 3}));
    EXPECT_EQ(journal.events, (std::vector<std::string>{"apply 4", "remove 2", "changed", "remove 3", "changed"}));
}

TEST_F(ChiefOperatorTest, The1001stCountedOperationFirstDeletesTheOldest)
{
    ASSERT_EQ(chief.maxCount(), 1000);
    for (int id = 1; id <= 1000; ++id)
        run(kPlain, id);
    EXPECT_EQ(chief.countedOps(), 1000);
    EXPECT_TRUE(journal.deleted.empty());
    journal.events.clear();
    run(kPlain, 1001);
    EXPECT_EQ(journal.deleted, std::vector<int>{1});
    EXPECT_EQ(journal.events, (std::vector<std::string>{"apply 1001", "remove 1", "changed"}));
    EXPECT_EQ(chief.countedOps(), 1000);
    EXPECT_EQ(IdOf(chief.history().head()), 2);
    EXPECT_EQ(IdOf(chief.history().tail()), 1001);
}

TEST_F(ChiefOperatorTest, SmallerMaximumCount)
{
    chief.setMaxCount(2);
    for (int id = 1; id <= 4; ++id)
        run(kPlain, id);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{3, 4}));
}

TEST_F(ChiefOperatorTest, UnrecordedOperationEmptiesTheWholeHistory)
{
    run(kPlain, 1);
    run(kPlain, 2);
    ASSERT_TRUE(chief.undoStep());
    journal.events.clear();
    journal.notices.clear();
    run(kUnrecorded, 9);
    EXPECT_TRUE(chief.history().isEmpty());
    EXPECT_EQ(chief.lastDoneOperation(), nullptr);
    EXPECT_EQ(chief.firstUndone(), nullptr);
    EXPECT_EQ(chief.countedOps(), 0);
    EXPECT_EQ(journal.deleted, (std::vector<int>{2, 9, 1}));
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"apply 9", "remove 2", "changed", "remove 9", "changed", "remove all", "changed"}));
    ASSERT_EQ(journal.notices.size(), 1u);
    EXPECT_EQ(journal.notices[0].kind, TOperationNotice::kExecuted);

    for (int id = 100; id < 1100; ++id)
        run(kPlain, id);
    EXPECT_EQ(chief.countedOps(), 1000);
    EXPECT_EQ(IdOf(chief.history().head()), 100);
}

TEST_F(ChiefOperatorTest, ZeroMaximumCountKeepsNothing)
{
    chief.setMaxCount(0);
    run(kPlain, 1);
    EXPECT_TRUE(chief.history().isEmpty());
    EXPECT_EQ(journal.deleted, std::vector<int>{1});
}

TEST_F(ChiefOperatorTest, UnrecordedOperationKeptByItsCaller)
{
    TTestOp op(chief, kUnrecorded, 1);
    op.deleteWhenDropped = false;
    EXPECT_TRUE(chief.executeOperation(&op));
    EXPECT_TRUE(journal.deleted.empty());
    EXPECT_TRUE(chief.history().isEmpty());
}

TEST_F(ChiefOperatorTest, OperationsOlderThanTheMaximumAgeGo)
{
    TTestChief aging(journal, 300);
    const QTime now = QTime::currentTime();
    struct Case
    {
        int ageSeconds;
        bool kept;
    };
    for (const Case& c : {Case{400, false}, Case{200, true}}) {
        SCOPED_TRACE(c.ageSeconds);
        aging.clearHistory();
        auto* old = new TTestOp(aging, kPlain, 1);
        ASSERT_TRUE(aging.executeOperation(old));
        old->lastChangeTime = now.addSecs(-c.ageSeconds);
        ASSERT_TRUE(aging.executeOperation(new TTestOp(aging, kPlain, 2)));
        EXPECT_EQ(HistoryIds(aging), (c.kept ? std::vector<int>{1, 2} : std::vector<int>{2}));
    }
}

TEST(TimeOfDayDistance, AgesAcrossMidnight)
{
    struct Case
    {
        QTime from;
        QTime to;
        int64_t ms;
    };
    const Case cases[] = {
        {QTime(10, 0), QTime(10, 0, 1), 1000},
        {QTime(10, 0, 1), QTime(10, 0), -1000},
        {QTime(23, 59, 59, 900), QTime(0, 0, 0, 200), 300},
        {QTime(0, 0, 0, 200), QTime(23, 59, 59, 900), -300},
        {QTime(23, 59, 50), QTime(0, 0, 10), 20000},
        {QTime(23, 50), QTime(0, 1), 11 * 60 * 1000},
        {QTime(0, 0), QTime(12, 0), 43200000},
        {QTime(12, 0), QTime(0, 0), 43200000},
        {QTime(0, 0), QTime(11, 59, 59), 43199000},
        {QTime(11, 59, 59), QTime(0, 0), -43199000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString("hh:mm:ss.zzz").toStdString() + " " + c.to.toString().toStdString());
        EXPECT_EQ(TimeOfDayDistanceMs(c.from, c.to), c.ms);
    }
}

// ---------------------------------------------------------------- undo and redo

TEST_F(ChiefOperatorTest, UndoAndRedoOnEmptyHistoryChangeNothing)
{
    EXPECT_TRUE(chief.undoStep());
    EXPECT_TRUE(chief.redoStep());
    run(kPlain, 1);
    journal.events.clear();
    journal.notices.clear();
    EXPECT_TRUE(chief.redoStep());
    EXPECT_TRUE(journal.events.empty());
    EXPECT_TRUE(journal.notices.empty());
    EXPECT_TRUE(chief.undoOperation(nullptr));
    EXPECT_TRUE(chief.redoOperation(nullptr));
}

TEST_F(ChiefOperatorTest, UndoAndRedoSwapTheViewState)
{
    TTestOp* op = run(kPlain, 1); // view state 1
    journal.events.clear();
    journal.viewState = 5;
    ASSERT_TRUE(chief.undoStep());
    EXPECT_EQ(op->doneState, TOperation::kUndone);
    EXPECT_EQ(op->stateAfter.toInt(), 5);
    EXPECT_EQ(chief.firstUndone(), op);
    EXPECT_EQ(chief.lastDoneOperation(), nullptr);
    ASSERT_TRUE(chief.redoStep());
    EXPECT_EQ(op->doneState, TOperation::kDone);
    EXPECT_EQ(chief.firstUndone(), nullptr);
    EXPECT_EQ(chief.lastDoneOperation(), op);
    journal.viewState = 7;
    ASSERT_TRUE(chief.undoStep());
    EXPECT_EQ(journal.viewState, 5); // the state before the redo
    EXPECT_EQ(journal.events, (std::vector<std::string>{"capture 5", "undo 1", "capture 5", "apply 1", "restore 5",
                                                        "capture 7", "undo 1", "restore 5"}));
    ASSERT_EQ(journal.notices.size(), 4u);
    EXPECT_EQ(journal.notices[1].kind, TOperationNotice::kUndone);
    EXPECT_EQ(journal.notices[2].kind, TOperationNotice::kRedone);
}

TEST_F(ChiefOperatorTest, UndoingAMiddleOperationMovesItAndLetsItsNeighboursMerge)
{
    run(kSnapshot, 1, 0);
    TTestOp* middle = run(kPlain, 2, 100);
    TTestOp* newer = run(kSnapshot, 3, 300);
    ASSERT_EQ(HistoryIds(chief), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(chief.undoOperation(middle));
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{3, 2}));
    EXPECT_EQ(chief.firstUndone(), middle);
    EXPECT_EQ(chief.lastDoneOperation(), newer);
    EXPECT_EQ(newer->absorbed, std::vector<int>{1});
    EXPECT_EQ(journal.deleted, std::vector<int>{1});
}

TEST_F(ChiefOperatorTest, RedoingAnOperationAlreadyInPlaceKeepsTheList)
{
    run(kPlain, 1);
    TTestOp* second = run(kPlain, 2);
    ASSERT_TRUE(chief.undoOperation(second));
    // Undoing the first undone operation again leaves it where it is.
    ASSERT_TRUE(chief.undoOperation(second));
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 2}));
    EXPECT_EQ(chief.firstUndone(), second);
    ASSERT_TRUE(chief.redoOperation(second));
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 2}));
    EXPECT_EQ(chief.firstUndone(), nullptr);
}

TEST_F(ChiefOperatorTest, MergeLaterOperationMergesWhenUndone)
{
    run(kLater, 1, 0);
    TTestOp* second = run(kLater, 2, 100);
    ASSERT_EQ(HistoryIds(chief), (std::vector<int>{1, 2}));
    ASSERT_TRUE(chief.undoStep());
    EXPECT_EQ(second->absorbed, std::vector<int>{1});
    EXPECT_EQ(HistoryIds(chief), std::vector<int>{2});
    EXPECT_EQ(chief.firstUndone(), second);
}

TEST_F(ChiefOperatorTest, RedoAbsorbsTheRunBeforeIt)
{
    run(kSnapshotIM, 1, 0);
    TTestOp* second = make(kSnapshotIM, 2, 300);
    second->acceptsMerge = false;
    ASSERT_TRUE(chief.executeOperation(second));
    ASSERT_TRUE(chief.undoStep());
    second->acceptsMerge = true;
    ASSERT_TRUE(chief.redoStep());
    EXPECT_EQ(second->absorbed, std::vector<int>{1});
    EXPECT_EQ(HistoryIds(chief), std::vector<int>{2});
    EXPECT_EQ(chief.firstUndone(), nullptr);
    EXPECT_EQ(chief.lastDoneOperation(), second);
}

TEST_F(ChiefOperatorTest, RedoOfAnotherKindCollapsesTheMergeableRun)
{
    run(kSnapshot, 1, 0);
    TTestOp* second = make(kSnapshot, 2, 300);
    second->acceptsMerge = false;
    ASSERT_TRUE(chief.executeOperation(second));
    TTestOp* plain = run(kPlain, 3, 400);
    ASSERT_EQ(HistoryIds(chief), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(chief.undoStep());
    second->acceptsMerge = true;
    ASSERT_TRUE(chief.redoOperation(plain));
    EXPECT_EQ(second->absorbed, std::vector<int>{1});
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{2, 3}));
    EXPECT_EQ(chief.firstUndone(), nullptr);
}

TEST_F(ChiefOperatorTest, AnotherKindCollapsesTheWholeRunWithinTheWindow)
{
    run(kSnapshot, 1, 0);
    run(kSnapshot, 2, 300);
    run(kSnapshot, 3, 700);
    ASSERT_EQ(HistoryIds(chief), (std::vector<int>{1, 2, 3}));
    run(kPlain, 4, 800);
    // 2 lies 400 ms before 3 and is absorbed; 1 lies 700 ms before it and stays.
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 3, 4}));
}

TEST_F(ChiefOperatorTest, ThrowingUndoOrRedoLeavesTheOperationInPlace)
{
    TTestOp* op = run(kPlain, 1);
    journal.notices.clear();
    op->throwOnUndo = true;
    EXPECT_FALSE(chief.undoStep());
    EXPECT_EQ(op->doneState, TOperation::kDone);
    EXPECT_EQ(chief.firstUndone(), nullptr);
    ASSERT_EQ(journal.notices.size(), 1u);
    EXPECT_EQ(journal.notices[0].kind, TOperationNotice::kUndone);

    op->throwOnUndo = false;
    ASSERT_TRUE(chief.undoStep());
    op->throwOnRedo = true;
    EXPECT_FALSE(chief.redoStep());
    EXPECT_EQ(op->doneState, TOperation::kUndone);
    EXPECT_EQ(chief.firstUndone(), op);
    EXPECT_EQ(journal.notices.size(), 3u);
}

TEST_F(ChiefOperatorTest, UndoFromInsideAnUndoIsRefused)
{
    TTestOp* first = run(kPlain, 1);
    TTestOp* second = run(kPlain, 2);
    second->nested = first;
    ASSERT_TRUE(chief.undoStep());
    EXPECT_FALSE(second->nestedResult);
    EXPECT_EQ(first->doneState, TOperation::kDone);
    EXPECT_EQ(chief.lastDoneOperation(), first);
    // The guard is released again.
    EXPECT_TRUE(chief.undoStep());
    EXPECT_EQ(first->doneState, TOperation::kUndone);
}

TEST_F(ChiefOperatorTest, StepNumbersGroupNeighbours)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> steps; // step number of ids 1, 2, 3
        std::vector<int> undoneAfterOneUndo;
    };
    const Case cases[] = {
        {"sharedStepUndoesTogether", {0, 7, 7}, {2, 3}},
        {"zeroIsOneAtATime", {0, 0, 0}, {3}},
        {"otherNumberStops", {7, 8, 8}, {2, 3}},
        {"allInOneStep", {4, 4, 4}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJournal j;
        TTestChief stepper(j);
        for (int id = 1; id <= 3; ++id) {
            auto* op = new TTestOp(stepper, kPlain, id);
            op->stepNumber = c.steps[size_t(id - 1)];
            ASSERT_TRUE(stepper.executeOperation(op));
        }
        ASSERT_TRUE(stepper.undoStep());
        std::vector<int> undone;
        for (TOperation* op = stepper.firstUndone(); op; op = TFlexList<TOperation>::next(op))
            undone.push_back(IdOf(op));
        EXPECT_EQ(undone, c.undoneAfterOneUndo);
        ASSERT_TRUE(stepper.redoStep());
        EXPECT_EQ(stepper.firstUndone(), nullptr);
        EXPECT_EQ(HistoryIds(stepper), (std::vector<int>{1, 2, 3}));
    }
}

// ---------------------------------------------------------------- transient operations

TEST_F(ChiefOperatorTest, TransientOperationIsPrunedByTheNextCountedOne)
{
    run(kPlain, 1);
    run(kTransient, 2);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 2}));
    EXPECT_EQ(chief.countedOps(), 1);
    run(kPlain, 3);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 3}));
    EXPECT_EQ(journal.deleted, std::vector<int>{2});
}

TEST_F(ChiefOperatorTest, TransientOperationKeepsTheUndonePartUntilARedo)
{
    run(kPlain, 1);
    TTestOp* second = run(kPlain, 2);
    ASSERT_TRUE(chief.undoStep());
    run(kTransient, 3);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(chief.firstUndone(), second);
    ASSERT_TRUE(chief.redoStep());
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 2}));
    EXPECT_EQ(chief.firstUndone(), nullptr);
    EXPECT_EQ(journal.deleted, std::vector<int>{3});
}

TEST_F(ChiefOperatorTest, TransientOperationsDoNotCountAgainstTheMaximum)
{
    chief.setMaxCount(2);
    run(kPlain, 1);
    run(kTransient, 2);
    run(kTransient, 3);
    EXPECT_EQ(chief.countedOps(), 1);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 2, 3}));
    run(kPlain, 4);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 4}));
    EXPECT_EQ(journal.deleted, (std::vector<int>{3, 2}));
}

// ---------------------------------------------------------------- removal

TEST_F(ChiefOperatorTest, RemovalWithMergeJoinsTheNeighbours)
{
    run(kSnapshot, 1, 0);
    TTestOp* middle = run(kPlain, 2, 100);
    TTestOp* newer = run(kSnapshot, 3, 300);
    chief.removeOperation(middle, true);
    EXPECT_EQ(HistoryIds(chief), std::vector<int>{3});
    EXPECT_EQ(newer->absorbed, std::vector<int>{1});
    EXPECT_EQ(chief.countedOps(), 1);
    chief.removeOperation(nullptr, true);
    EXPECT_EQ(HistoryIds(chief), std::vector<int>{3});
}

TEST_F(ChiefOperatorTest, RemovingTheFirstUndoneMovesItOn)
{
    run(kPlain, 1);
    run(kPlain, 2);
    run(kPlain, 3);
    ASSERT_TRUE(chief.undoStep());
    ASSERT_TRUE(chief.undoStep());
    TOperation* first = chief.firstUndone();
    chief.removeOperation(first, false);
    EXPECT_EQ(IdOf(chief.firstUndone()), 3);
    EXPECT_EQ(HistoryIds(chief), (std::vector<int>{1, 3}));
}

TEST_F(ChiefOperatorTest, ClearAndDestructionDeleteEverything)
{
    run(kPlain, 1);
    run(kPlain, 2);
    ASSERT_TRUE(chief.undoStep());
    journal.events.clear();
    chief.clearHistory();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"remove all", "changed"}));
    EXPECT_EQ(journal.deleted, (std::vector<int>{1, 2}));
    EXPECT_EQ(chief.firstUndone(), nullptr);
    EXPECT_EQ(chief.countedOps(), 0);

    TJournal j;
    {
        TTestChief scoped(j);
        scoped.executeOperation(new TTestOp(scoped, kPlain, 5));
        scoped.executeOperation(new TTestOp(scoped, kPlain, 6));
    }
    EXPECT_EQ(j.deleted, (std::vector<int>{5, 6}));
}

} // namespace
