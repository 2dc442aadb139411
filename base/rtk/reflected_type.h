#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Halvorn::Core {
class IReference;
}

// Class types of the reflection registry: a `Type` holds a class's bases with
// their offsets, its declared fields, list properties and methods, and after
// `finalize` one flattened list in which every field reachable in an instance
// (through bases and embedded objects) is listed with an accessor that finds
// it from a pointer to the instance.
namespace Halvorn::RTK {

class Member;

// Shared virtual base of every type object and every entity.
class INamed
{
public:
    virtual ~INamed() = default;
    virtual uint32_t id() const = 0;
    virtual const std::string& name() const = 0;
};

class NamedId : public virtual INamed
{
public:
    NamedId() = default;
    NamedId(const NamedId& other) : INamed(), m_id(other.m_id), m_name(other.m_name) {}
    NamedId& operator=(const NamedId& other);

    virtual void set(uint32_t id, const std::string& name);
    uint32_t id() const override { return m_id; }
    const std::string& name() const override { return m_name; }

protected:
    uint32_t m_id = 0;
    std::string m_name;
};

// A list-valued property at a byte offset inside an instance; the class that
// declares it supplies the operations on its items. Items are counted
// objects: `append` keeps the reference it is given.
class ListProperty
{
public:
    ListProperty(std::string name, uint32_t offset) : m_name(std::move(name)), m_offset(offset) {}
    virtual ~ListProperty() = default;

    const std::string& name() const { return m_name; }
    uint32_t offset() const { return m_offset; }
    void* listAddress(void* instance) const { return static_cast<char*>(instance) + m_offset; }
    const void* listAddress(const void* instance) const { return static_cast<const char*>(instance) + m_offset; }

    virtual uint32_t count(const void* instance) const = 0;
    // Not counted for the caller; null past the end.
    virtual Core::IReference* item(const void* instance, uint32_t index) const = 0;
    virtual bool append(void* instance, Core::IReference* item) const = 0;

private:
    std::string m_name;
    uint32_t m_offset;
};

class Method
{
public:
    virtual ~Method() = default;
    virtual void invoke(void* instance, void* arguments) = 0;
    virtual const std::string& name() const = 0;
    virtual bool isWrapper() const { return false; }
};

// A base class's method re-bound for a derived class at the base's offset.
class MethodWrapper final : public Method
{
public:
    MethodWrapper(Method* method, ptrdiff_t offset) : m_method(method), m_offset(offset) {}
    void invoke(void* instance, void* arguments) override;
    const std::string& name() const override { return m_method->name(); }
    bool isWrapper() const override { return true; }
    Method* method() const { return m_method; }

private:
    Method* m_method; // owned by the base's type
    ptrdiff_t m_offset;
};

class IType : public virtual INamed
{
public:
    virtual const std::vector<Member*>& allFields() const = 0;
    virtual const std::vector<Member*>& valueFields() const = 0;
    virtual const std::vector<Member*>& objectFields() const = 0;
    virtual const std::vector<Method*>& ownMethods() const = 0;
    virtual const std::vector<Method*>& allMethods() const = 0;
    virtual Method* findMethod(const std::string& name) const = 0;
    virtual const std::vector<IType*>& bases() const = 0;
    virtual const std::vector<ptrdiff_t>& baseOffsets() const = 0;
    virtual uint32_t valueFieldCount() const = 0;
    virtual Member* valueField(uint32_t index) const = 0;
    virtual Member* findValueField(const std::string& name) const = 0;
    virtual uint32_t fieldCount() const = 0;
    virtual Member* field(uint32_t index) const = 0;
    virtual Member* findField(const std::string& name) const = 0;
    virtual bool baseOffset(uint32_t typeId, ptrdiff_t& offset) const = 0;
    // A built type derives from itself and from every base reached.
    virtual bool derivesFrom(uint32_t typeId) const = 0;
    virtual uint32_t counter() const = 0;
    virtual void incrementCounter() = 0;
    virtual const std::vector<Member*>& flaggedFields() const = 0;
    virtual uint32_t ownListPropertyCount() const = 0;
    virtual ListProperty* ownListProperty(uint32_t index) const = 0;
    virtual uint32_t listPropertyCount() const = 0;
    virtual ListProperty* const* listPropertySlot(uint32_t index) const = 0;
    virtual bool marked() const = 0;
    virtual bool hasListProperties() const = 0;
};

class Type final : public NamedId, public IType
{
public:
    Type() = default;
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;
    ~Type() override;

    uint32_t id() const override { return NamedId::id(); }
    const std::string& name() const override { return NamedId::name(); }
    void setId(uint32_t id) { m_id = id; }

    // Declaration, called from ClassInfo::declare. The type takes ownership
    // of members, list properties and methods.
    void setName(const std::string& name);
    void addBase(IType* base, ptrdiff_t offset);
    void addValueField(Member* member);
    void addObjectField(Member* member);
    void addListProperty(ListProperty* property);
    void addMethod(Method* method);
    void setMarked(bool marked) { m_marked = marked; }

    // Flattens bases and object fields into allFields, resolving offsets on
    // the prototype (an instance of the class) when one is given.
    void finalize(void* prototype);
    bool resolved() const { return m_resolved; }

    const std::vector<Member*>& allFields() const override { return m_allFields; }
    const std::vector<Member*>& valueFields() const override { return m_valueFields; }
    const std::vector<Member*>& objectFields() const override { return m_objectFields; }
    const std::vector<Method*>& ownMethods() const override { return m_ownMethods; }
    const std::vector<Method*>& allMethods() const override { return m_allMethods; }
    Method* findMethod(const std::string& name) const override;
    const std::vector<IType*>& bases() const override { return m_bases; }
    const std::vector<ptrdiff_t>& baseOffsets() const override { return m_baseOffsets; }
    uint32_t valueFieldCount() const override { return uint32_t(m_valueFields.size()); }
    Member* valueField(uint32_t index) const override;
    Member* findValueField(const std::string& name) const override;
    uint32_t fieldCount() const override { return uint32_t(m_allFields.size()); }
    Member* field(uint32_t index) const override;
    Member* findField(const std::string& name) const override;
    bool baseOffset(uint32_t typeId, ptrdiff_t& offset) const override;
    bool derivesFrom(uint32_t typeId) const override;
    uint32_t counter() const override { return m_counter; }
    void incrementCounter() override { ++m_counter; }
    const std::vector<Member*>& flaggedFields() const override { return m_flaggedFields; }
    uint32_t ownListPropertyCount() const override { return uint32_t(m_ownListProperties.size()); }
    ListProperty* ownListProperty(uint32_t index) const override;
    uint32_t listPropertyCount() const override { return uint32_t(m_allListProperties.size()); }
    ListProperty* const* listPropertySlot(uint32_t index) const override;
    bool marked() const override { return m_marked; }
    bool hasListProperties() const override { return m_hasListProperties; }

private:
    void flatten(IType* part, void* prototype, ptrdiff_t offset);
    void addFieldChecked(Member* member);
    void addMethodChecked(Method* method);

    std::vector<IType*> m_bases;
    std::vector<ptrdiff_t> m_baseOffsets;
    std::vector<Member*> m_valueFields;  // owned
    std::map<std::string, Member*> m_valueFieldsByName;
    std::vector<Member*> m_objectFields; // owned
    std::map<std::string, Member*> m_objectFieldsByName;
    std::vector<Member*> m_allFields;    // owned
    std::map<std::string, Member*> m_allFieldsByName;
    std::map<uint32_t, ptrdiff_t> m_baseOffsetById;
    std::vector<Member*> m_flaggedFields;
    std::vector<Method*> m_ownMethods;   // owned
    std::map<std::string, Method*> m_ownMethodsByName;
    std::vector<Method*> m_allMethods;   // wrappers owned
    std::map<std::string, Method*> m_allMethodsByName;
    std::vector<ListProperty*> m_ownListProperties; // owned
    std::vector<ListProperty*> m_allListProperties;
    uint32_t m_counter = 0;
    bool m_marked = false;
    bool m_hasListProperties = false;
    bool m_resolved = false;
};

} // namespace Halvorn::RTK
