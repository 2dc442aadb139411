#pragma once

#include "base/b_stream.h"
#include "base/core_reference.h"
#include "base/rtk/core_string.h"
#include "base/rtk/draw_recording.h"
#include "base/rtk/entity.h"
#include "base/rtk/recording_values.h"

#include <cstdint>
#include <string>
#include <vector>

// A small stand-in for the graphics recorder: every class is the same record
// (`Bag`) whose slots each class names after its own fields, so that tests can
// read back what recording wrote.
namespace RecorderFixture {

using namespace Halvorn;
using namespace Halvorn::RTK::Recording;

// The recorder's own point kind: same layout as Point, another registered type.
struct KindPoint
{
    double x = 0;
    double y = 0;
    bool operator==(const KindPoint&) const = default;
};

struct Bag : Core::ReferenceImpl<Core::IReference>
{
    Bag();
    ~Bag() override;

    std::string className;
    KindPoint p0, p1, p2;
    Rectangle r0;
    Matrix m;
    double d0 = 0, d1 = 0;
    int32_t i0 = 0;
    uint32_t a = 0, c = 0, n = 0;
    uint64_t u0 = 0, u1 = 0, u2 = 0;
    bool b0 = false, b1 = false;
    Core::String s;
    FloatList floats;
    LineStyle style;
    Size size;
    std::vector<Bag*> lists[8];

    int32_t count() const { return refCount.load(); }
    static inline int live = 0;
};

class TestRecorder final : public IRecorder, public RTK::Domain
{
public:
    TestRecorder();
    ~TestRecorder();

    RTK::Domain& recordingDomain() override { return *this; }
    Core::IReference* newRecordingDocument() override;
    bool writeRecordingDocument(Core::IReference* document, IBStream* stream) override;

    Core::IReference* createEntityObject(RTK::Entity& entity) override;
    RTK::EntityRegistry& registry() override { return m_registry; }

    // Writing records what it saw.
    void* contextSeenByWriter = nullptr;
    int32_t streamCountSeenByWriter = 0;

private:
    RTK::EntityRegistry m_registry;
    RTK::TypeIdList m_typeIds;
};

// The list of `owner` named `name`, as the test recorder keeps it.
const std::vector<Bag*>& list(const Bag* owner, const std::string& name);
Bag* bag(Core::IReference* object);

} // namespace RecorderFixture
