#include "base/rtk/type_registry.h"

#include "base/rtk/class_info.h"
#include "base/rtk/core_string.h"
#include "base/rtk/reflected_type.h"
#include "base/rtk/value.h"

#include <cassert>
#include <mutex>

namespace Halvorn::RTK {

namespace {

uint32_t s_lastTypeId = 0;

// The type a class entry's name falls back to: the cached type, built once
// through the class information when needed.
IType* builtType(TypeEntry& entry)
{
    if (!entry.type && entry.classInfo)
        entry.type = entry.classInfo->getType();
    return entry.type;
}

template <typename T>
void registerBuiltin(const char* name, uint32_t size)
{
    const uint32_t id = TypeId<T>::get();
    if (isUnregistered(id))
        registerValueType(id, name, size, new ValueCreator<T>);
}

} // namespace

TypeEntry::~TypeEntry()
{
    delete classInfo;
    delete valueCreator;
}

TypeTable& typeTable()
{
    // Slot 0 stays empty: id 0 means "no type".
    static TypeTable table = [] {
        TypeTable t;
        t.emplace_back();
        return t;
    }();
    return table;
}

uint32_t newTypeId()
{
    typeTable().emplace_back();
    return ++s_lastTypeId;
}

TypeEntry& entryFor(uint32_t id)
{
    TypeTable& table = typeTable();
    assert(id < table.size() && "type id not handed out by newTypeId");
    std::unique_ptr<TypeEntry>& slot = table[id];
    if (!slot)
        slot = std::make_unique<TypeEntry>();
    return *slot;
}

bool isUnregistered(uint32_t id)
{
    const TypeTable& table = typeTable();
    return id >= table.size() || !table[id];
}

bool isClass(uint32_t id)
{
    const TypeTable& table = typeTable();
    return id < table.size() && table[id] && table[id]->classInfo;
}

void setTypeName(uint32_t id, const std::string& name)
{
    TypeEntry& entry = entryFor(id);
    if (&entry.name != &name)
        entry.name = name;
}

void setTypeSize(uint32_t id, uint32_t size)
{
    entryFor(id).size = size;
}

void setClassInfo(uint32_t id, ClassInfo* classInfo)
{
    entryFor(id).classInfo = classInfo;
}

void setValueCreator(uint32_t id, IValueCreator* creator)
{
    entryFor(id).valueCreator = creator;
}

bool registerValueType(uint32_t id, const std::string& name, uint32_t size, IValueCreator* creator)
{
    setTypeName(id, name);
    setTypeSize(id, size);
    setValueCreator(id, creator);
    return true;
}

TypeEntry& registerClass(uint32_t id, uint32_t size, ClassInfo* classInfo, IValueCreator* creator)
{
    if (classInfo)
        classInfo->setId(id);
    setClassInfo(id, classInfo);
    setTypeSize(id, size);
    setValueCreator(id, creator);
    return entryFor(id);
}

IType* typeOf(uint32_t id)
{
    return builtType(entryFor(id));
}

const std::string& typeName(uint32_t id)
{
    TypeEntry& entry = entryFor(id);
    if (!entry.name.empty())
        return entry.name;
    if (IType* type = builtType(entry))
        entry.name = type->name();
    else
        entry.name = defaultTypeName(id);
    return entry.name;
}

std::string defaultTypeName(uint32_t id)
{
    return "type_" + std::to_string(id);
}

bool registerBuiltinTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerBuiltin<void>("void", 0);
        registerBuiltin<bool>("bool", 1);
        registerBuiltin<int8_t>("int8", 1);
        registerBuiltin<int16_t>("int16", 2);
        registerBuiltin<int32_t>("int32", 4);
        registerBuiltin<int64_t>("int64", 8);
        registerBuiltin<uint8_t>("uint8", 1);
        registerBuiltin<uint16_t>("uint16", 2);
        registerBuiltin<uint32_t>("uint32", 4);
        registerBuiltin<uint64_t>("uint64", 8);
        registerBuiltin<float>("float", 4);
        registerBuiltin<double>("double", 8);
        registerBuiltin<const char*>("CharPtr8", 8);
        registerBuiltin<const char16_t*>("CharPtr16", 8);
        registerBuiltin<Core::String>("Core::String", 32);
        registerBuiltin<Core::StringView>("Core::StringView", 16);
        registerBuiltin<Core::StringList>("Core::StringList", 24);
    });
    return true;
}

} // namespace Halvorn::RTK
