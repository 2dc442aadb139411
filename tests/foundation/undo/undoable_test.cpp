#include "foundation/undo/undoable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A memento of an integer "envelope"; alive counts the mementos in existence.
class TValueMemento : public TUndoMemento
{
public:
    TValueMemento(int value, int& alive, QString text = QString(), int32_t kind = 0, bool collapsible = false)
        : TUndoMemento(QTime::currentTime())
        , value(value)
        , alive(alive)
    {
        this->text = text;
        this->kind = kind;
        this->collapsible = collapsible;
        ++alive;
    }
    ~TValueMemento() override { --alive; }

    bool isSameState(const TUndoMemento& other) const override
    {
        return value == static_cast<const TValueMemento&>(other).value;
    }
    bool absorbs(const TUndoMemento& other) const override
    {
        return absorbsAll && &other != this;
    }

    int value;
    int& alive;
    bool absorbsAll = false;
};

class TValueUndoable : public TUndoable
{
public:
    using TUndoable::maxCount;

    int value = 0;
    int alive = 0;
    bool throwOnApply = false;
    std::vector<std::string> hooks;

    TValueMemento* memento(int v, QString text = QString(), int32_t kind = 0, bool collapsible = false)
    {
        return new TValueMemento(v, alive, text, kind, collapsible);
    }
    // Changes the state, then pushes the state from before unless it is the
    // current one: the editor's order.
    void change(int newValue, QString text = QString(), int32_t kind = 0, bool collapsible = false)
    {
        TValueMemento* const before = memento(value, text, kind, collapsible);
        value = newValue;
        TValueMemento current(value, alive);
        pushIfChanged(before, current);
    }

protected:
    void mementoPushed(TUndoMemento* m, bool keepRedo) override
    {
        hooks.push_back("pushed " + std::to_string(static_cast<TValueMemento*>(m)->value) + (keepRedo ? " keep" : ""));
    }
    TUndoMemento* applyMemento(TUndoMemento* m, bool redo) override
    {
        if (throwOnApply)
            throw std::runtime_error("apply");
        TUndoMemento* const current = memento(value);
        value = static_cast<TValueMemento*>(m)->value;
        hooks.push_back(std::string(redo ? "redo " : "undo ") + std::to_string(value));
        return current;
    }
    void undoRedoDone(bool redo) override { hooks.push_back(redo ? "redone" : "undone"); }
};

std::vector<int> Values(const TFlexList<TUndoMemento>& list)
{
    std::vector<int> values;
    for (TUndoMemento* m = list.head(); m; m = TFlexList<TUndoMemento>::next(m))
        values.push_back(static_cast<TValueMemento*>(m)->value);
    return values;
}

TEST(Undoable, UndoAndRedoWalkTheStates)
{
    TValueUndoable u;
    u.change(1);
    u.change(2);
    u.change(3);
    EXPECT_EQ(Values(u.undoList()), (std::vector<int>{2, 1, 0}));
    ASSERT_TRUE(u.undo());
    EXPECT_EQ(u.value, 2);
    ASSERT_TRUE(u.undo());
    EXPECT_EQ(u.value, 1);
    EXPECT_EQ(Values(u.undoList()), std::vector<int>{0});
    EXPECT_EQ(Values(u.redoList()), (std::vector<int>{2, 3}));
    ASSERT_TRUE(u.redo());
    EXPECT_EQ(u.value, 2);
    EXPECT_EQ(Values(u.undoList()), (std::vector<int>{1, 0}));
    EXPECT_EQ(Values(u.redoList()), std::vector<int>{3});
    ASSERT_TRUE(u.redo());
    EXPECT_EQ(u.value, 3);
    EXPECT_TRUE(u.redoList().isEmpty());
    EXPECT_EQ(u.alive, 3);
}

TEST(Undoable, EmptyListsReturnFalseAndCallNoHook)
{
    TValueUndoable u;
    EXPECT_FALSE(u.undo());
    EXPECT_FALSE(u.redo());
    EXPECT_TRUE(u.hooks.empty());
}

TEST(Undoable, HooksInOrder)
{
    TValueUndoable u;
    u.change(1);
    u.undo();
    u.redo();
    EXPECT_EQ(u.hooks, (std::vector<std::string>{"pushed 0", "undo 0", "undone", "redo 1", "pushed 0 keep", "redone"}));
}

TEST(Undoable, PushIfChangedWithTheCurrentStateChangesNothing)
{
    TValueUndoable u;
    u.change(1);
    u.change(2);
    u.undo(); // redo list holds 2
    u.hooks.clear();
    TValueMemento current(u.value, u.alive);
    EXPECT_FALSE(u.pushIfChanged(u.memento(u.value), current));
    EXPECT_EQ(Values(u.undoList()), std::vector<int>{0});
    EXPECT_EQ(Values(u.redoList()), std::vector<int>{2});
    EXPECT_TRUE(u.hooks.empty());
    EXPECT_EQ(u.alive, 3); // two list members and current
}

TEST(Undoable, PushAfterUndoDeletesTheRedoListButRedoKeepsIt)
{
    TValueUndoable u;
    u.change(1);
    u.change(2);
    u.change(3);
    u.undo();
    u.undo();
    ASSERT_EQ(u.redoList().count(), 2);
    u.redo(); // pushes with keepRedo
    EXPECT_EQ(u.redoList().count(), 1);
    u.change(7);
    EXPECT_TRUE(u.redoList().isEmpty());
    EXPECT_EQ(Values(u.undoList()), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(u.alive, 3);
}

TEST(Undoable, PushesThatChangeNothingAreDropped)
{
    struct Case
    {
        const char* name;
        int pushed;
        bool absorbs;
        bool kept;
    };
    const Case cases[] = {
        {"same state as the newest", 5, false, false},
        {"absorbed by the newest", 6, true, false},
        {"another state", 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TValueUndoable u;
        auto* top = u.memento(5);
        top->absorbsAll = c.absorbs;
        u.pushMemento(top, false);
        u.hooks.clear();
        u.pushMemento(u.memento(c.pushed), false);
        EXPECT_EQ(u.undoList().count(), c.kept ? 2 : 1);
        EXPECT_EQ(u.hooks.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(u.alive, u.undoList().count());
    }
}

TEST(Undoable, RedoDropsAMementoEqualToTheNewestUndo)
{
    TValueUndoable u;
    u.change(1);
    u.undo(); // value 0, redo holds 1
    // A memento of the current state lands on the undo list first.
    u.pushMemento(u.memento(0), true);
    ASSERT_EQ(Values(u.undoList()), std::vector<int>{0});
    u.redo(); // makes a memento of 0, equal to the newest: dropped
    EXPECT_EQ(u.value, 1);
    EXPECT_EQ(Values(u.undoList()), std::vector<int>{0});
    EXPECT_TRUE(u.redoList().isEmpty());
    EXPECT_EQ(u.alive, 1);
}

TEST(Undoable, CollapsibleRunKeepsItsOldestMember)
{
    struct Case
    {
        const char* name;
        bool collapsible;
        QString nextText;
        int32_t nextKind;
        std::vector<int> undoValues;
    };
    const Case cases[] = {
        {"other text ends the run", true, QStringLiteral("Move"), 0, {3, 0}},
        {"other kind ends the run", true, QStringLiteral("Drag"), 1, {3, 0}},
        {"same text and kind continue it", true, QStringLiteral("Drag"), 0, {3, 2, 1, 0}},
        {"not collapsible", false, QStringLiteral("Move"), 0, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TValueUndoable u;
        u.change(1, QStringLiteral("Drag"), 0, c.collapsible);
        u.change(2, QStringLiteral("Drag"), 0, c.collapsible);
        u.change(3, QStringLiteral("Drag"), 0, c.collapsible);
        u.change(4, c.nextText, c.nextKind, c.collapsible);
        EXPECT_EQ(Values(u.undoList()), c.undoValues);
        EXPECT_EQ(u.alive, u.undoList().count());
        // Undo still returns to the state before the whole run.
        while (u.undo()) {
        }
        EXPECT_EQ(u.value, 0);
    }
}

TEST(Undoable, CollapseStopsAtAMementoOfAnotherRun)
{
    TValueUndoable u;
    u.change(1, QStringLiteral("Gain"), 0, false);
    u.change(2, QStringLiteral("Drag"), 0, true);
    u.change(3, QStringLiteral("Drag"), 0, true);
    u.change(4, QStringLiteral("Move"), 0, true);
    EXPECT_EQ(Values(u.undoList()), (std::vector<int>{3, 1, 0}));
}

TEST(Undoable, MaximumCountDropsTheOldest)
{
    struct Case
    {
        int32_t maxCount;
        std::vector<int> undoValues;
    };
    // A maximum below 1 still keeps the memento just pushed.
    const Case cases[] = {{2, {3, 2}}, {1, {3}}, {0, {3}}, {-5, {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxCount);
        TValueUndoable u;
        u.maxCount = c.maxCount;
        for (int v = 0; v < 4; ++v)
            u.pushMemento(u.memento(v), false);
        EXPECT_EQ(Values(u.undoList()), c.undoValues);
        EXPECT_EQ(u.alive, int(c.undoValues.size()));
        EXPECT_EQ(u.hooks.back(), "pushed 3");
    }
}

TEST(Undoable, ThrowingApplyLeavesBothLists)
{
    TValueUndoable u;
    u.change(1);
    u.change(2);
    u.undo();
    u.throwOnApply = true;
    EXPECT_THROW(u.undo(), std::runtime_error);
    EXPECT_THROW(u.redo(), std::runtime_error);
    EXPECT_EQ(Values(u.undoList()), std::vector<int>{0});
    EXPECT_EQ(Values(u.redoList()), std::vector<int>{2});
    EXPECT_EQ(u.value, 1);
}

TEST(Undoable, NullMementosAreIgnored)
{
    TValueUndoable u;
    u.pushMemento(nullptr, false);
    u.pushRedo(nullptr);
    TValueMemento current(0, u.alive);
    EXPECT_FALSE(u.pushIfChanged(nullptr, current));
    EXPECT_TRUE(u.undoList().isEmpty());
    EXPECT_TRUE(u.redoList().isEmpty());
    EXPECT_TRUE(u.hooks.empty());
}

TEST(UndoMemento, FreshMementosGetDistinctIds)
{
    int alive = 0;
    TValueMemento a(0, alive);
    TValueMemento b(0, alive);
    EXPECT_NE(a.uniqueId, b.uniqueId);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_EQ(a.kind, 0);
    EXPECT_FALSE(a.collapsible);
}

} // namespace
