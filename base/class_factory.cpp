#include "base/class_factory.h"

#include "base/singleton.h"
#include "base/string.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Halvorn {

namespace {

ClassFactory* gClassFactory = nullptr;

bool namesEqual(const char8* a, const char8* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

// Chained tables of fixed bucket counts; a bucket keeps its records in the order
// they were added, so a look-up finds the first record added.
struct ClassFactory::Tables
{
    std::vector<ClassRegistration*> byName[kNameBuckets];
    std::vector<ClassRegistration*> byId[kIdBuckets];
};

ClassRegistration::ClassRegistration(const char8* name, CreateFunction create, const char8* id,
                                     ClassRegistration* base, uint16 flags)
    : name(name), alias(name), create(create), base(base), flags(flags)
{
    if (id)
        classId = FUID::fromTUID(id);
    enter();
}

ClassRegistration::ClassRegistration(const char8* name, CreateFunction create, const FUID& id,
                                     ClassRegistration* base, uint16 flags)
    : name(name), alias(name), classId(id), create(create), base(base), flags(flags)
{
    enter();
}

ClassRegistration::ClassRegistration(const char8* aliasName, ClassRegistration& original)
    : name(aliasName), alias(aliasName), create(original.create), base(nullptr), flags(original.flags)
{
    original.alias = aliasName;
    enter();
}

void ClassRegistration::enter()
{
    if (!create && !base)
        return;
    if (ClassFactory* registry = ClassFactory::instance(true))
        registry->addRecord(this);
}

ClassFactory::ClassFactory() : tables(std::make_unique<Tables>()) {}

ClassFactory::~ClassFactory() = default;

ClassFactory* ClassFactory::instance(bool create)
{
    return SingletonInstance(gClassFactory, create);
}

uint32 ClassFactory::nameHash(const char8* name, uint32 buckets)
{
    return hashText(name, buckets);
}

uint32 ClassFactory::idHash(const FUID& classId, uint32 buckets)
{
    if (buckets == 0)
        return 0;
    const uint32 sum = classId.getLong(1) + classId.getLong(2) + classId.getLong(3) + classId.getLong(4);
    return sum % buckets;
}

void ClassFactory::addRecord(ClassRegistration* record)
{
    if (!record)
        return;
    if (record->name)
        tables->byName[nameHash(record->name, kNameBuckets)].push_back(record);
    if (record->classId.isValid())
        tables->byId[idHash(record->classId, kIdBuckets)].push_back(record);
}

void ClassFactory::removeRecord(ClassRegistration* record)
{
    if (!record)
        return;
    auto removeFirst = [record](std::vector<ClassRegistration*>& bucket) {
        auto found = std::find(bucket.begin(), bucket.end(), record);
        if (found != bucket.end())
            bucket.erase(found);
    };
    if (record->name)
        removeFirst(tables->byName[nameHash(record->name, kNameBuckets)]);
    if (record->classId.isValid())
        removeFirst(tables->byId[idHash(record->classId, kIdBuckets)]);
}

const ClassRegistration* ClassFactory::lookupByName(const char8* name) const
{
    if (!name)
        return nullptr;
    for (ClassRegistration* record : tables->byName[nameHash(name, kNameBuckets)])
        if (namesEqual(record->name, name))
            return record;
    return nullptr;
}

const ClassRegistration* ClassFactory::lookupById(const FUID& classId) const
{
    for (ClassRegistration* record : tables->byId[idHash(classId, kIdBuckets)])
        if (record->classId == classId)
            return record;
    return nullptr;
}

FUnknown* ClassFactory::createInstance(const FUID& classId) const
{
    const ClassRegistration* record = lookupById(classId);
    return record && record->create ? record->create() : nullptr;
}

FUnknown* ClassFactory::createInstance(const char8* classId) const
{
    return createInstance(classId ? FUID::fromTUID(classId) : FUID());
}

FUnknown* ClassFactory::createInstanceFromText(const char8* text) const
{
    if (const ClassRegistration* record = lookupByName(text))
        return record->create ? record->create() : nullptr;
    FUID classId;
    if (!classId.fromPlainString(text))
        return nullptr;
    return createInstance(classId);
}

bool ClassFactory::hasName(const ClassRegistration* record, const char8* name)
{
    for (int depth = 0; record && depth < 256; record = record->base, ++depth)
        if (namesEqual(record->name, name))
            return true;
    return false;
}

} // namespace Halvorn
