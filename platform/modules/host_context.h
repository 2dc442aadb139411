#pragma once

#include "base/object.h"

#include <memory>
#include <vector>

namespace Halvorn {

// Makes the classes that the host offers to components, by class id.
class IHostClasses : public FUnknown
{
public:
    // On success *obj holds one reference for the caller and the result is S_OK;
    // an unknown class, or one that cannot be made now, gives null and S_FALSE.
    virtual tresult createHostClass(const TUID classId, FUnknown** obj) = 0;

    static constexpr FUID iid {0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B};

protected:
    ~IHostClasses() = default;
};

} // namespace Halvorn

namespace Halvorn::VerOdozava {

// A service that plug-in hosting lends the context. The context owns it.
class IFUnknownProvider
{
public:
    // The provided object; null when there is none.
    virtual FUnknown* getUnknown() = 0;
    // Lets go of the object (an owning provider deletes it).
    virtual void reset() = 0;
    virtual ~IFUnknownProvider() = default;
};

class IContextAccess : public FUnknown
{
public:
    // Takes ownership; false for null.
    virtual bool addProvider(IFUnknownProvider* provider) = 0;
    // Resets every provider, then deletes them all, in the order of addition.
    virtual void removeAllProviders() = 0;

    static constexpr FUID iid {0x6DC762A9, 0x2279E242, 0x8213D2D7, 0x705FCE2B};

protected:
    ~IContextAccess() = default;
};

// The one host context of the process, handed to every component as its
// host. It answers its own interfaces, then asks its providers in the order
// they were added. Counting changes nothing: it lives to process exit.
// Providers are added and removed on the main thread.
class Context final : public IContextAccess, public IHostClasses
{
public:
    // The context as the program hands it out (its IHostClasses view); made on
    // first use by whichever thread comes first.
    static IHostClasses* instance();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    bool addProvider(IFUnknownProvider* provider) override;
    void removeAllProviders() override;

    tresult createHostClass(const TUID classId, FUnknown** obj) override;

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

private:
    Context() = default;
    // Providers still held are deleted without a reset.
    ~Context() = default;

    std::vector<std::unique_ptr<IFUnknownProvider>> providers;
};

} // namespace Halvorn::VerOdozava
