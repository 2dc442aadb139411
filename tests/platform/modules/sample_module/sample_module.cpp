// One source, several sample modules: the build gives each its kind. Inside the
// test program itself the file is empty.
#ifdef KZ_SAMPLE_MODULE

#include "base/vst/plugin_factory.h"
#include "tests/platform/modules/sample_module/sample_module.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Halvorn;
using namespace SampleModule;

namespace {

// KZ_SAMPLE_MODULE: 1 alpha, 2 beta, 3 gamma, 4 initfail, 5 nofactory,
// 6 nullfactory, 7 wrongfactory.
constexpr int kKind = KZ_SAMPLE_MODULE;
constexpr const char* kNames[] = {"", "alpha", "beta", "gamma", "initfail", "nofactory", "nullfactory",
                                  "wrongfactory"};
constexpr const char* kName = kNames[kKind];

void journal(const char* event)
{
    const char* file = std::getenv(kJournalVariable);
    if (!file)
        return;
    if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s %s\n", kName, event);
        std::fclose(out);
    }
}

bool same(const char8* a, const FUID& b)
{
    return std::memcmp(a, b.toTUID(), 16) == 0;
}

FUnknown* gHostContext = nullptr;

// Counting and the interface query of the sample objects. The modules are
// built on their own, so they use nothing of the program's libraries.
template <class Interface>
class Counted : public Interface
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return E_INVALIDARG;
        if (same(iid, FUnknown::iid) || answers(iid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return uint32(++count); }
    uint32 release() override
    {
        const int32 left = --count;
        if (left == 0) {
            if (lastWords)
                journal(lastWords);
            delete this;
        }
        return uint32(left);
    }

protected:
    explicit Counted(const char* lastWords) : lastWords(lastWords) {}
    virtual ~Counted() = default;
    virtual bool answers(const TUID iid) = 0;

private:
    std::atomic<int32> count {1};
    const char* lastWords; // journalled at deletion, when set
};

class Probe final : public Counted<ISampleProbe>
{
public:
    Probe() : Counted("instance deleted") {}
    const char* moduleName() override { return kName; }
    FUnknown* hostContext() override { return gHostContext; }

private:
    bool answers(const TUID iid) override { return same(iid, ISampleProbe::iid); }
};

Probe* gSingle = nullptr; // beta hands out this one object for its "Single" class

// Beta has no exit entry: its one object goes when the library is unloaded.
struct SingleRelease
{
    ~SingleRelease()
    {
        if (gSingle)
            gSingle->release();
        gSingle = nullptr;
    }
} gSingleRelease;

struct ClassEntry
{
    FUID id;
    const char* category;
    const char* name;
    const char* vendor;
    const char* subCategories;
};

constexpr ClassEntry kAlphaClasses[] = {
    {kAlphaOne, "Service", "Alpha One", "Alpha Maker", "Fx|Dynamics"},
    {kShared, "Service", "Shared", "", ""},
    {kAlphaLower, "service", "Lower Alpha", "", ""},
    {kAlphaPrefix, "Service Extra", "Prefix", "", "Extra"}, // no UTF-16 record
};
constexpr ClassEntry kBetaClasses[] = {
    {kShared, "Service", "Shared Later", "", ""},
    {kBetaTool, "Tool", "Beta Tool", "", ""},
    {kBetaSingle, "Tool", "Single", "", ""},
};
constexpr ClassEntry kGammaClasses[] = {
    {kGamma, "Tool", "Gamma", "Gamma Maker", "Generator|"},
};

template <size_t N>
constexpr int32 countOf(const ClassEntry (&)[N])
{
    return int32(N);
}

const ClassEntry* classes(int32& count)
{
    switch (kKind) {
    case 1:
        count = countOf(kAlphaClasses);
        return kAlphaClasses;
    case 2:
        count = countOf(kBetaClasses);
        return kBetaClasses;
    case 3:
        count = countOf(kGammaClasses);
        return kGammaClasses;
    default:
        count = 0;
        return nullptr;
    }
}

template <size_t N>
void copyText(char8 (&field)[N], const char* text)
{
    std::strncpy(field, text, N - 1);
}

template <size_t N>
void copyText(char16 (&field)[N], const char* text)
{
    for (size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = char16(text[i]);
}

// Interface generation: alpha 3, beta 1, gamma 2.
class Factory final : public Counted<IPluginFactory3>
{
public:
    Factory() : Counted("factory deleted") {}

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        copyText(info->vendor, kKind == 2 ? "Beta Vendor" : "Sample Vendor");
        return S_OK;
    }
    int32 countClasses() override
    {
        int32 count = 0;
        classes(count);
        return count;
    }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        const ClassEntry* entry = at(index);
        if (!entry || !info)
            return E_INVALIDARG;
        std::memcpy(info->cid, entry->id.toTUID(), 16);
        info->cardinality = PClassInfo::kManyInstances;
        copyText(info->category, entry->category);
        copyText(info->name, entry->name);
        return S_OK;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
        const ClassEntry* entry = nullptr;
        int32 count = 0;
        const ClassEntry* all = classes(count);
        for (int32 i = 0; i < count; ++i)
            if (same(cid, all[i].id))
                entry = &all[i];
        if (!entry)
            return E_NOINTERFACE;
        if (entry->id == kBetaSingle) {
            if (!gSingle)
                gSingle = new Probe;
            return gSingle->queryInterface(iid, obj);
        }
        Probe* probe = new Probe;
        const tresult result = probe->queryInterface(iid, obj);
        probe->release();
        return result;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override
    {
        const ClassEntry* entry = at(index);
        if (!entry || !info)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        getClassInfo(index, reinterpret_cast<PClassInfo*>(info));
        info->classFlags = 2;
        copyText(info->subCategories, entry->subCategories);
        copyText(info->vendor, entry->vendor);
        copyText(info->version, "2.0 narrow");
        copyText(info->sdkVersion, "SDK narrow");
        return S_OK;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        const ClassEntry* entry = at(index);
        if (!entry || !info || entry->id == kAlphaPrefix)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, entry->id.toTUID(), 16);
        info->cardinality = PClassInfo::kManyInstances;
        info->classFlags = 3;
        copyText(info->category, entry->category);
        copyText(info->name, entry->name);
        copyText(info->subCategories, entry->subCategories);
        copyText(info->vendor, entry->vendor);
        copyText(info->version, "3.0 wide");
        copyText(info->sdkVersion, "SDK wide");
        return S_OK;
    }
    tresult setHostContext(FUnknown* context) override
    {
        gHostContext = context;
        journal("host context");
        return S_OK;
    }

private:
    ~Factory() = default;

    bool answers(const TUID iid) override
    {
        const int level = kKind == 1 ? 3 : kKind == 3 ? 2 : 1;
        return same(iid, IPluginFactory::iid) || (level >= 2 && same(iid, IPluginFactory2::iid))
               || (level >= 3 && same(iid, IPluginFactory3::iid));
    }

    const ClassEntry* at(int32 index)
    {
        int32 count = 0;
        const ClassEntry* all = classes(count);
        return index >= 0 && index < count ? &all[index] : nullptr;
    }
};

// The object of the wrong-factory sample: it answers FUnknown only.
class NotAFactory final : public Counted<FUnknown>
{
public:
    NotAFactory() : Counted(nullptr) {}

private:
    bool answers(const TUID) override { return false; }
};

} // namespace

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

#if KZ_SAMPLE_MODULE != 5
SAMPLE_EXPORT FUnknown* GetPluginFactory()
{
    if (kKind == 6)
        return nullptr;
    if (kKind == 7)
        return new NotAFactory;
    return static_cast<IPluginFactory*>(new Factory);
}
#endif

#if KZ_SAMPLE_MODULE == 3
// Gamma uses the platform's own entry pair.
SAMPLE_EXPORT bool ModuleEntry(void* handle)
{
    journal(handle ? "entry" : "entry without handle");
    return handle != nullptr;
}

SAMPLE_EXPORT bool ModuleExit()
{
    journal("module exit");
    return true;
}
#elif KZ_SAMPLE_MODULE != 2
SAMPLE_EXPORT bool InitDll()
{
    journal("init");
    return kKind != 4;
}

SAMPLE_EXPORT void ExitDll()
{
    if (gSingle)
        gSingle->release();
    gSingle = nullptr;
    journal("exit");
}
#endif

#endif // KZ_SAMPLE_MODULE
