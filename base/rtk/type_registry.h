#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Process-wide run-time type registry: every reflected type gets a 32-bit id
// (1 upwards, in order of first request; 0 means no type) and an entry with
// its name, size, class information and value creator. Ids live only for the
// life of the process; names are what leaves it.
//
// Used from one thread at a time (the recording thread): only the creation of
// the table and the registration of the built-ins are guarded.
namespace Halvorn::RTK {

class ClassInfo;
class IType;
class IValueCreator;

struct TypeEntry
{
    TypeEntry() = default;
    TypeEntry(const TypeEntry&) = delete;
    TypeEntry& operator=(const TypeEntry&) = delete;
    ~TypeEntry();

    uint32_t size = 0;
    std::string name;
    ClassInfo* classInfo = nullptr;        // owned
    IValueCreator* valueCreator = nullptr; // owned
    IType* type = nullptr;                 // cache; the ClassInfo owns the type
};

using TypeTable = std::vector<std::unique_ptr<TypeEntry>>;

TypeTable& typeTable();
uint32_t newTypeId();
TypeEntry& entryFor(uint32_t id);
bool isUnregistered(uint32_t id);
bool isClass(uint32_t id);

void setTypeName(uint32_t id, const std::string& name);
void setTypeSize(uint32_t id, uint32_t size);
// Both take ownership; a pointer they replace is not deleted, because its
// type may still be cached by callers.
void setClassInfo(uint32_t id, ClassInfo* classInfo);
void setValueCreator(uint32_t id, IValueCreator* creator);

bool registerValueType(uint32_t id, const std::string& name, uint32_t size, IValueCreator* creator);
TypeEntry& registerClass(uint32_t id, uint32_t size, ClassInfo* classInfo, IValueCreator* creator = nullptr);

// The built type of a class (null for value types); the entry must exist.
IType* typeOf(uint32_t id);
// The entry's own name; an unnamed entry takes its class's declared name or
// "type_" plus the id, and keeps it.
const std::string& typeName(uint32_t id);
std::string defaultTypeName(uint32_t id);

bool registerBuiltinTypes();

// One process-wide id per program type, decided by the first request.
template <typename T>
class TypeId
{
public:
    static uint32_t get()
    {
        if (cache == 0)
            cache = newTypeId();
        return cache;
    }

private:
    static inline uint32_t cache = 0;
};

} // namespace Halvorn::RTK
