#pragma once

#include "base/uid.h"

#include <string>
#include <vector>

namespace Halvorn {
struct PClassInfo;
struct PClassInfo2;
struct PClassInfoW;
} // namespace Halvorn

namespace VST3::Hosting {

// The description of one class that a module's factory offers, made from one of
// the factory's three record forms. Texts are UTF-8.
class ClassInfo
{
public:
    ClassInfo() = default;
    // Class id, cardinality, category and name.
    explicit ClassInfo(const Halvorn::PClassInfo& info);
    // Also flags, sub-categories, vendor, version and SDK version.
    explicit ClassInfo(const Halvorn::PClassInfo2& info);
    // The same from the UTF-16 record.
    explicit ClassInfo(const Halvorn::PClassInfoW& info);

    // Appends the "|"-separated pieces of the text; no piece after a final "|".
    void parseSubCategories(const std::string& text);

    Halvorn::FUID classId;
    Halvorn::int32 cardinality = 0;
    std::string category;
    std::string name;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    std::vector<std::string> subCategories;
    Halvorn::uint32 classFlags = 0;
};

} // namespace VST3::Hosting
