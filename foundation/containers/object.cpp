#include "foundation/containers/object.h"

#include "foundation/logging/log_categories.h"

#include <atomic>

namespace {

// One flag per base operation, never reset. Two simultaneous first calls
// may warn twice; an atomic exchange is enough for that.
bool FirstTime(std::atomic<bool>& flag)
{
    return !flag.exchange(true, std::memory_order_relaxed);
}

// A missing override of an operation a subclass is expected to provide.
void WarnObjectOnce(std::atomic<bool>& flag, const char* operation, int number)
{
    if (FirstTime(flag))
        qWarning("%s", MakeFunctionLineText(operation, number).constData());
}

std::atomic<bool> compareWarned{false};
std::atomic<bool> cloneWarned{false};
std::atomic<bool> defaultWarned{false};
std::atomic<bool> defaultValuesWarned{false};
std::atomic<bool> hashWarned{false};
std::atomic<bool> writeWarned{false};
std::atomic<bool> restoreWarned{false};

} // namespace

int32_t TObject::obj_compare(const TObject&, int64_t) const
{
    // Sorted containers cannot work without it: a broken expectation.
    if (FirstTime(compareWarned))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("obj_compare", 61).constData());
    return -1;
}

bool TObject::obj_isEqual(const TObject& other, int64_t context) const
{
    return obj_compare(other, context) == 0;
}

TObject* TObject::obj_createClone(int64_t) const
{
    WarnObjectOnce(cloneWarned, "obj_createClone", 70);
    return nullptr;
}

TObject* TObject::obj_createDefault(int64_t, int32_t* status) const
{
    WarnObjectOnce(defaultWarned, "obj_createDefault", 75);
    if (status)
        *status = 0;
    return nullptr;
}

bool TObject::obj_setDefaultValues()
{
    WarnObjectOnce(defaultValuesWarned, "obj_setDefaultValues", 81);
    return false;
}

uint64_t TObject::obj_getHashedValue() const
{
    WarnObjectOnce(hashWarned, "obj_getHashedValue", 87);
    return 0;
}

void TObject::obj_delete(TObject* object)
{
    delete object;
}

bool TObject::obj_getTypeId(int32_t* id, char* name) const
{
    return ReturnFalse(id, name);
}

bool TObject::obj_isStorable() const
{
    return ReturnTrue();
}

void TObject::obj_writeState(TArchiveSerializer&, const TArchiveKey&) const
{
    WarnObjectOnce(writeWarned, "obj_writeState", 118);
}

bool TObject::obj_restoreState(TArchiveDeserializer&, const TArchiveKey&)
{
    WarnObjectOnce(restoreWarned, "obj_restoreState", 120);
    return false;
}

TObject::~TObject() = default;
