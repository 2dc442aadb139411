#pragma once

#include "base/object.h"
#include "base/types.h"

#include <string>

namespace Halvorn {

// A shared library loaded at run time. A relative path is taken inside the
// program's own library folder (never searched for by a bare name); an
// absolute path is loaded as given. The library is unloaded by `unload` or
// when the object dies.
class FDynLibrary : public FObject
{
    HALVORN_FOBJECT_CLASS("FDynLibrary", FObject)

public:
    // A null path makes an empty object.
    explicit FDynLibrary(const char16* path = nullptr, bool addExtension = false);
    ~FDynLibrary() override;

    // True at once when a library is held; otherwise loads `path` (with the
    // platform's extension ".so" appended when asked) and answers whether it loaded.
    bool init(const char16* path, bool addExtension);
    // Null when no library is held or the name is not exported.
    void* getProcAddress(const char8* name) const;
    // True when a library was held and is now unloaded.
    bool unload();

    bool isLoaded() const { return loaded; }

    // The folder of the program's own libraries: "System" beside the executable.
    static std::string libraryFolder();

private:
    bool loaded = false;
    void* module = nullptr;
};

} // namespace Halvorn
