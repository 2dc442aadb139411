#pragma once

// The value types of the project's bookkeeping: the ids of file groups and
// file items (64-bit object ids, 0 = none, travelling through queued
// signals and QVariants with a conversion to int64), how an insertion shows
// the new item, and the function through which file groups report the paths
// they gain and lose.

#include "source/shared/session_id.h"
#include "source/shared/strong_bool.h"

#include <QtCore/QMetaType>

#include <cstdint>
#include <functional>

class TFileGroup;
class TFileItem;
class TPath;

using TFileGroupId = TSessionId<TFileGroup>;
using TFileItemId = TSessionId<TFileItem>;
Q_DECLARE_METATYPE(TFileGroupId)
Q_DECLARE_METATYPE(TFileItemId)

struct BTakeFocus_tag;
using BTakeFocus = TStrongBool<BTakeFocus_tag>;

// 0: the new item is persistent in the project; 1 and 2: it is temporary.
enum class EVisibility : int32_t {
    Persistent = 0,
    Temporary = 1,
    TemporaryMoved = 2,
};

// Synchronous: insertDoc pumps the event loop until the document has a
// view; any other value returns at once.
enum class EExecution : int32_t {
    Synchronous = 0,
    Asynchronous = 1,
};

class TProjectFunction
{
public:
    enum EOpcode : int32_t {
        kPathAdded = 0,
        kPathRemoved = 1,
    };
    using TFunction = std::function<void(const TPath& path, EOpcode opcode)>;

    TProjectFunction() = default;
    explicit TProjectFunction(TFunction function)
        : m_function(std::move(function))
    {
    }

    bool isEmpty() const { return !m_function; }
    void operator()(const TPath& path, EOpcode opcode) const
    {
        if (m_function)
            m_function(path, opcode);
    }

private:
    TFunction m_function;
};

// "TFileGroupId" and "TFileItemId" with their conversions to and from
// qint64; once per process, any thread.
void RegisterProjectIdTypes();
