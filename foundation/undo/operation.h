#pragma once

// One reversible step of the user's work on a view. A chief operator
// executes it, keeps it in its history and may merge it with the operations
// of the same kind before it.

#include "foundation/containers/object_list.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QVariant>

#include <cstdint>

class TChiefOperator;

// One static record per kind of operation.
struct TOperationInfo
{
    // After it is executed or redone, the operation absorbs the run of
    // operations of its kind directly before it.
    static constexpr int32_t kMergeWithPredecessors = 0x01;
    // The run of this kind that ends in the last done operation collapses
    // into that operation once an operation of another kind is executed or redone.
    static constexpr int32_t kMergeable = 0x02;
    // Only operations first executed at most kMergeWindowMs earlier are absorbed.
    static constexpr int32_t kMergeWindow = 0x04;
    // Kept in the history; executing an operation without it drops the whole history.
    static constexpr int32_t kRecorded = 0x08;
    // With kMergeWithPredecessors: the run before it collapses into its own
    // newest member, and the operation merges when it is undone.
    static constexpr int32_t kMergeLater = 0x10;
    // Not counted against the maximum, keeps the undone part, and is pruned
    // from the top of the done part by the next non-transient operation.
    static constexpr int32_t kTransient = 0x20;

    static constexpr int kMergeWindowMs = 500;

    // The text is both name and description; null gives "".
    constexpr TOperationInfo(const char* key, int64_t keyLength, int32_t flags, const char* text)
        : key(key)
        , keyLength(keyLength)
        , flags(flags)
        , nameText(text ? text : "")
        , descriptionText(text ? text : "")
    {
    }

    const char* key;         // by convention the class name
    int64_t keyLength;       // in bytes
    int32_t flags;
    const char* nameText;    // untranslated
    const char* descriptionText; // untranslated
};

class TOperation : public TListElement
{
public:
    TOperation(const TOperationInfo& info, TChiefOperator* owner);
    ~TOperation() override;

    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    // Translated in the context "Command".
    virtual QString operationName() const;
    virtual QString operationDescription() const;
    // Performs the change. The chief operator always passes mode 1.
    virtual void apply(int mode) = 0;
    // Base: apply with the same mode.
    virtual void redo(int mode);
    // Base: nothing.
    virtual void undo(int mode);
    // False when executing changes nothing. May throw, which counts as false.
    virtual bool execute();
    // Takes over what it needs of the older operation; false refuses the merge.
    virtual bool mergeWith(TOperation& older);
    // A second kind qualifier; base false.
    virtual bool kindVariant() const;

    bool isSameKind(const TOperation& other) const;
    bool canMergeWithPredecessors() const;
    bool isMergeable() const;
    bool hasFlag(int32_t flag) const { return (info->flags & flag) != 0; }

    // Becomes the current time of day; the first stamp also sets firstDoneTime.
    void stamp(QTime now);

    QTime lastChangeTime;  // of the last execute, undo or redo; invalid until then
    QTime firstDoneTime;   // of the first execution; set once
    const TOperationInfo* info;
    TChiefOperator* owner;
    int64_t kindValue1 = 0;
    int64_t kindValue2 = 0;
    QByteArray kindKey;
    QVariant stateBefore;  // captured before a redo, restored after an undo
    QVariant stateAfter;   // captured before an undo, restored after a redo
    int32_t stepNumber = 0; // neighbours with one nonzero number form one undo step
    int32_t doneState = 0;  // 0 new, 1 done, 2 undone
    bool neverMerge = false;
    bool alwaysMerge = false;
    // Whether the chief operator deletes the operation when it does not keep it.
    bool deleteWhenDropped = true;

    static constexpr int32_t kNew = 0;
    static constexpr int32_t kDone = 1;
    static constexpr int32_t kUndone = 2;
};

// Milliseconds from one time of day to a later one, across midnight when
// that is the nearer reading: the result lies in (-12 h, 12 h].
int64_t TimeOfDayDistanceMs(QTime from, QTime to);
