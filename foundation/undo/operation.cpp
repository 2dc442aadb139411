#include "foundation/undo/operation.h"

#include <QtCore/QCoreApplication>

#include <cstring>

TOperation::TOperation(const TOperationInfo& info, TChiefOperator* owner)
    : info(&info)
    , owner(owner)
{
}

TOperation::~TOperation() = default;

QString TOperation::operationName() const
{
    return QCoreApplication::translate("Command", info->nameText);
}

QString TOperation::operationDescription() const
{
    return QCoreApplication::translate("Command", info->descriptionText);
}

void TOperation::redo(int mode)
{
    apply(mode);
}

void TOperation::undo(int)
{
}

bool TOperation::execute()
{
    return true;
}

bool TOperation::mergeWith(TOperation&)
{
    return true;
}

bool TOperation::kindVariant() const
{
    return false;
}

bool TOperation::isSameKind(const TOperation& other) const
{
    return kindValue1 == other.kindValue1 && kindValue2 == other.kindValue2 && kindKey == other.kindKey
        && info->keyLength == other.info->keyLength
        && (info->keyLength <= 0 || std::memcmp(info->key, other.info->key, size_t(info->keyLength)) == 0)
        && kindVariant() == other.kindVariant();
}

bool TOperation::canMergeWithPredecessors() const
{
    if (neverMerge)
        return false;
    return alwaysMerge || hasFlag(TOperationInfo::kMergeWithPredecessors);
}

bool TOperation::isMergeable() const
{
    return !neverMerge && hasFlag(TOperationInfo::kMergeWithPredecessors | TOperationInfo::kMergeable);
}

void TOperation::stamp(QTime now)
{
    lastChangeTime = now;
    if (!firstDoneTime.isValid())
        firstDoneTime = now;
}

int64_t TimeOfDayDistanceMs(QTime from, QTime to)
{
    constexpr int64_t kDayMs = 24 * 3600 * 1000;
    int64_t distance = int64_t(to.msecsSinceStartOfDay()) - from.msecsSinceStartOfDay();
    if (distance <= -kDayMs / 2)
        distance += kDayMs;
    else if (distance > kDayMs / 2)
        distance -= kDayMs;
    return distance;
}
