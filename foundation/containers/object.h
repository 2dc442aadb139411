#pragma once

// Root of the program's value objects. It carries no data; it fixes the
// virtual operations that the generic containers (lists, hash maps, vectors)
// and the archive code call on any member without knowing its class.
// Each base version that a subclass is expected to override writes one
// warning per process and returns a neutral result: obj_compare to
// "Log.NoGoZone", the others to Qt's default category.

#include <cstdint>

// Shared one-line bodies of flag queries and simple overrides; any virtual
// operation may use one as its body. They carry no behaviour of their own.
template <typename... Arguments>
inline void DoNothing(const Arguments&...) noexcept
{
}
template <typename... Arguments>
constexpr bool ReturnTrue(const Arguments&...) noexcept
{
    return true;
}
template <typename... Arguments>
constexpr bool ReturnFalse(const Arguments&...) noexcept
{
    return false;
}
// The identity accessor: its first argument.
template <typename T, typename... Arguments>
constexpr T* ReturnSelf(T* self, const Arguments&...) noexcept
{
    return self;
}

class TArchiveSerializer;
class TArchiveDeserializer;
struct TArchiveKey;

class TObject
{
public:
    // Room of the text buffer of obj_getTypeId, including the NUL.
    static constexpr int kTypeNameSize = 60;

    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;

    // "context" is the calling container's comparison or copy context,
    // passed through unchanged.

    // Negative, zero or positive. Base: warns once, returns -1.
    virtual int32_t obj_compare(const TObject& other, int64_t context) const;
    // Base: true exactly when obj_compare gives 0.
    virtual bool obj_isEqual(const TObject& other, int64_t context) const;
    // A new object the caller owns, or null. Base: warns once, returns null.
    virtual TObject* obj_createClone(int64_t context) const;
    // A new default object of the same class, or null; writes 0 to *status
    // (when given) on every call. Base: warns once, returns null.
    virtual TObject* obj_createDefault(int64_t context, int32_t* status) const;
    // Whether the object now holds its class defaults. Base: warns once, false.
    virtual bool obj_setDefaultValues();
    // Hash of the hash maps. Base: warns once, returns 0.
    virtual uint64_t obj_getHashedValue() const;
    // Destroys and frees the object through its virtual destructor; a null
    // object is accepted, which is why this is not a member call on the object.
    static void obj_delete(TObject* object);
    // Identity of a member of a polymorphic list: a numeric id and a
    // NUL-terminated name in a buffer of kTypeNameSize bytes. Base: false,
    // writes nothing.
    virtual bool obj_getTypeId(int32_t* id, char* name) const;
    // Whether the member is written when its list is stored. Base: true.
    virtual bool obj_isStorable() const;
    // Writes the state as a section under the key. Base: warns once, writes nothing.
    virtual void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Restores the state from the section under the key. Base: warns once, false.
    virtual bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key);

    virtual ~TObject();
};
