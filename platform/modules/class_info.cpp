#include "platform/modules/class_info.h"

#include "base/text_codec.h"
#include "base/vst/plugin_factory.h"

namespace VST3::Hosting {

using namespace Halvorn;

namespace {

// A fixed text field, up to its terminator or its size.
template <size_t N>
std::string fieldText(const char8 (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length] != 0)
        ++length;
    return std::string(field, length);
}

template <size_t N>
std::string fieldText(const char16 (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length] != 0)
        ++length;
    return wideToNarrowText(kCodePageUtf8, field, length);
}

} // namespace

ClassInfo::ClassInfo(const PClassInfo& info)
    : classId(FUID::fromTUID(info.cid)), cardinality(info.cardinality), category(fieldText(info.category)),
      name(fieldText(info.name))
{
}

ClassInfo::ClassInfo(const PClassInfo2& info)
    : classId(FUID::fromTUID(info.cid)), cardinality(info.cardinality), category(fieldText(info.category)),
      name(fieldText(info.name)), vendor(fieldText(info.vendor)), version(fieldText(info.version)),
      sdkVersion(fieldText(info.sdkVersion)), classFlags(info.classFlags)
{
    parseSubCategories(fieldText(info.subCategories));
}

ClassInfo::ClassInfo(const PClassInfoW& info)
    : classId(FUID::fromTUID(info.cid)), cardinality(info.cardinality), category(fieldText(info.category)),
      name(fieldText(info.name)), vendor(fieldText(info.vendor)), version(fieldText(info.version)),
      sdkVersion(fieldText(info.sdkVersion)), classFlags(info.classFlags)
{
    parseSubCategories(fieldText(info.subCategories));
}

void ClassInfo::parseSubCategories(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('|', start);
        if (end == std::string::npos) {
            subCategories.push_back(text.substr(start));
            return;
        }
        subCategories.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace VST3::Hosting
