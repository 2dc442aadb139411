#pragma once

#include "base/object.h"

#include <memory>

namespace Halvorn {

using CreateFunction = FUnknown* (*)();

// A class offered by class id (or name), normally a static record: it enters
// itself in the process-wide registry when it is constructed.
struct ClassRegistration
{
    // Entered when it has a create function or a base: by name when it has a name,
    // by class id when the id (16 bytes, or null) is valid.
    ClassRegistration(const char8* name, CreateFunction create, const char8* classId,
                      ClassRegistration* base = nullptr, uint16 flags = 0);
    ClassRegistration(const char8* name, CreateFunction create, const FUID& classId,
                      ClassRegistration* base = nullptr, uint16 flags = 0);
    // An alias: `original`'s create function under a new name; `original` records
    // the alias name.
    ClassRegistration(const char8* aliasName, ClassRegistration& original);

    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

    const char8* name;
    const char8* alias;
    FUID classId;
    CreateFunction create;
    ClassRegistration* base;
    uint16 flags; // kept for the registering code; the registry does not read it

private:
    void enter();
};

// The process-wide registry of class registrations (a single instance). It owns
// neither the records nor any instance it creates. Registration happens during
// static initialisation; afterwards the tables do not change and are read
// without a lock.
class ClassFactory : public FObject
{
public:
    ClassFactory();
    ~ClassFactory() override;

    // The registry; made when asked to create and process exit has not begun.
    // No reference is added.
    static ClassFactory* instance(bool create);

    // A new instance (one reference, the caller's) of the class with this id, or null.
    FUnknown* createInstance(const char8* classId) const;
    FUnknown* createInstance(const FUID& classId) const;
    // Tries the text as a class name, then as the 32-digit form of a class id.
    FUnknown* createInstanceFromText(const char8* text) const;

    const ClassRegistration* lookupByName(const char8* name) const;
    const ClassRegistration* lookupById(const FUID& classId) const;

    // By hand; a record is entered by name and by id as its constructor would.
    void addRecord(ClassRegistration* record);
    // Removes the first entry of the record from both tables.
    void removeRecord(ClassRegistration* record);

    // Whether the record or one of its bases carries the name.
    static bool hasName(const ClassRegistration* record, const char8* name);

    // Bucket functions of the two tables.
    static uint32 nameHash(const char8* name, uint32 buckets);
    static uint32 idHash(const FUID& classId, uint32 buckets);

    static constexpr uint32 kNameBuckets = 50;
    static constexpr uint32 kIdBuckets = 20;

    HALVORN_FOBJECT_CLASS("ClassFactory", FObject)

private:
    struct Tables;
    std::unique_ptr<Tables> tables;
};

// The name under which other parts of the program know the registry.
using ClassRegistry = ClassFactory;

} // namespace Halvorn
