#pragma once

#include "base/iptr.h"
#include "base/unknown_impl.h"
#include "platform/modules/class_info_manager.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Halvorn {

// The classes of the shared component modules, by category and name.
class IComponentFactory : public FUnknown
{
public:
    virtual int32 countClasses(const char8* category) = 0;
    // The name of the index-th class of the category; never null (empty when
    // there is none). Valid until the modules are loaded again.
    virtual const char8* getClassName(const char8* category, int32 index) = 0;
    // The factory keeps the object until releaseClassInstance; the caller gets
    // no reference of its own. Null when the class cannot be made.
    virtual FUnknown* createClassInstance(const char8* category, const char8* name) = 0;
    // Lets go of every kept entry of the object.
    virtual void releaseClassInstance(FUnknown* instance) = 0;
    virtual tresult reserved() = 0;

    static constexpr FUID iid {0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185};

protected:
    ~IComponentFactory() = default;
};

} // namespace Halvorn

namespace Halvorn::VerOdozava {

class IModuleManager;

// The one component factory of the application, made at start and released
// at the orderly stop. Main thread only.
class ComponentFactory final : public FUnknownImpl::Implements<IComponentFactory>
{
public:
    using ErrorCallback = std::function<void(const std::string& errorText)>;

    // Looks for the module files in the search folders; an empty list of
    // excluded names means the built-in list.
    explicit ComponentFactory(const std::vector<std::string>& excludedNames);
    // The same over a chosen list of module files.
    ComponentFactory(const std::vector<std::string>& modulePaths, const std::vector<std::string>& excludedNames);
    ~ComponentFactory() override;

    // Loads the modules with the host context and lists their classes; false
    // when no module file was found.
    bool loadModules(FUnknown* hostContext, ErrorCallback onError);

    int32 countClasses(const char8* category) override;
    const char8* getClassName(const char8* category, int32 index) override;
    FUnknown* createClassInstance(const char8* category, const char8* name) override;
    void releaseClassInstance(FUnknown* instance) override;
    tresult reserved() override;

    const std::shared_ptr<IModuleManager>& moduleManager() const { return modules; }
    const ClassInfoManager& classes() const { return classTable; }

    // The factory made last and not yet destroyed, or null. No reference added.
    static ComponentFactory* current();
    // The current factory's module manager; empty without one.
    static std::shared_ptr<IModuleManager> currentModuleManager();

private:
    std::shared_ptr<IModuleManager> modules;
    ClassInfoManager classTable;
    std::list<IPtr<FUnknown>> instances; // an object may stand here more than once
};

} // namespace Halvorn::VerOdozava
