#include "base/core_reference.h"
#include "base/iptr.h"
#include "base/object.h"
#include "base/unknown_impl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvorn;

namespace {

// Counts destructions, records updateDone calls.
class Probe : public FObject
{
public:
    explicit Probe(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~Probe() override
    {
        if (destroyed)
            ++*destroyed;
        countInDestructor = getRefCount();
    }
    void updateDone(int32 message) override { messages.push_back(message); }

    int* destroyed;
    std::vector<int32> messages;
    static inline int32 countInDestructor = 0;
};

class StandInBus : public FObject
{
    HALVORN_FOBJECT_CLASS("Vst::Bus", FObject)
};

class StandInAudioBus : public StandInBus
{
    HALVORN_FOBJECT_CLASS("Vst::AudioBus", StandInBus)
};

TEST(ObjectTest, ReferenceCountingAndReleaseRule)
{
    int destroyed = 0;
    auto* probe = new Probe(&destroyed);
    EXPECT_EQ(probe->getRefCount(), 1);
    EXPECT_EQ(probe->addRef(), 2u);
    EXPECT_EQ(probe->release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->release(), 0u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Probe::countInDestructor, -1000);
}

TEST(ObjectTest, AnswersItsThreeIdentifiersWithItself)
{
    IPtr<Probe> probe = owned(new Probe);
    const FUID* ids[] = {&FUnknown::iid, &IDependent::iid, &FObject::iid};
    int32 expectedCount = 1;
    for (const FUID* id : ids) {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(probe->queryInterface(id->toTUID(), &obj), S_OK);
        EXPECT_EQ(obj, static_cast<void*>(probe.get()));
        EXPECT_EQ(probe->getRefCount(), ++expectedCount);
    }
    for (int i = 1; i < expectedCount; ++i)
        probe->release();
}

TEST(ObjectTest, UnknownIdentifierGivesNoInterfaceAndNull)
{
    IPtr<Probe> probe = owned(new Probe);
    const FUID nobody(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(probe->queryInterface(nobody.toTUID(), &obj), E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(probe->getRefCount(), 1);
}

TEST(ObjectTest, FObjectIdentifierIsGeneratedAtStart)
{
    EXPECT_TRUE(FObject::iid.isValid());
    EXPECT_FALSE(FObject::iid == FUnknown::iid);
}

TEST(ObjectTest, ClassTestsWalkTheChain)
{
    IPtr<FObject> plain = owned(new FObject);
    IPtr<StandInAudioBus> bus = owned(new StandInAudioBus);
    struct Case
    {
        FObject* object;
        const char* name;
        bool askBase;
        bool expected;
    } cases[] = {
        {plain.get(), "FObject", false, true},
        {plain.get(), "FObject", true, true},
        {bus.get(), "FObject", false, false},
        {bus.get(), "FObject", true, true},
        {bus.get(), "Vst::AudioBus", false, true},
        {bus.get(), "Vst::Bus", false, false},
        {bus.get(), "Vst::Bus", true, true},
        {bus.get(), "Vst::Bu", true, false},
        {bus.get(), "Vst::AudioBus ", true, false},
        {bus.get(), nullptr, true, false},
        {plain.get(), nullptr, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->isTypeOf(c.name, c.askBase), c.expected)
            << c.object->className() << " / " << (c.name ? c.name : "(null)") << " / " << c.askBase;
    EXPECT_STREQ(bus->className(), "Vst::AudioBus");
    EXPECT_STREQ(StandInAudioBus::staticClassName(), "Vst::AudioBus");
    EXPECT_TRUE(bus->isA("Vst::AudioBus"));
    EXPECT_FALSE(bus->isA("Vst::Bus"));
    EXPECT_FALSE(bus->isA(nullptr));
    EXPECT_FALSE(plain->isA(nullptr));
}

TEST(ObjectTest, WithoutUpdateHandlerChangesReachOnlyUpdateDone)
{
    ASSERT_EQ(FObject::getUpdateHandler(), nullptr);
    IPtr<Probe> probe = owned(new Probe);
    IPtr<Probe> dependent = owned(new Probe);
    probe->addDependent(dependent.get());
    probe->changed(7);
    probe->deferUpdate(9);
    probe->removeDependent(dependent.get());
    EXPECT_EQ(probe->messages, (std::vector<int32> {7, 9}));
    EXPECT_TRUE(dependent->messages.empty());
}

TEST(ObjectTest, EqualityIsIdentity)
{
    IPtr<Probe> a = owned(new Probe);
    IPtr<Probe> b = owned(new Probe);
    EXPECT_TRUE(a->isEqual(a.get()));
    EXPECT_FALSE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
}

TEST(ObjectTest, AsFObjectFindsLiveObjectsOnly)
{
    IPtr<Probe> probe = owned(new Probe);
    EXPECT_EQ(asFObject(probe.get()), probe.get());
    EXPECT_EQ(probe->getRefCount(), 1);
    EXPECT_EQ(asFObject(nullptr), nullptr);
}

// Generated implementations.

class IFirst : public FUnknown
{
public:
    virtual int32 first() = 0;
    static constexpr FUID iid {0x10000000, 0x1000, 0x10000000, 0x1};
};

class IBaseOfSecond : public FUnknown
{
public:
    virtual int32 baseValue() = 0;
    static constexpr FUID iid {0x20000000, 0x2000, 0x20000000, 0x2};
};

class ISecond : public IBaseOfSecond
{
public:
    virtual int32 second() = 0;
    static constexpr FUID iid {0x30000000, 0x3000, 0x30000000, 0x3};
};

class Generated
    : public FUnknownImpl::ImplementsImpl<FUnknownImpl::QueryInterfaceEnd<FUnknownImpl::Detail::RefCounted>,
                                          FUnknownImpl::Directly<IFirst, ISecond>,
                                          FUnknownImpl::Indirectly<IBaseOfSecond>>
{
public:
    explicit Generated(std::vector<std::string>* log) : log(log) {}
    ~Generated() override { log->push_back("destroyed"); }
    void destroyInstance() override { log->push_back("hook"); }
    int32 first() override { return 1; }
    int32 second() override { return 2; }
    int32 baseValue() override { return 3; }

    std::vector<std::string>* log;
};

TEST(GeneratedImplementationTest, AnswersListedInterfacesAndUnknown)
{
    std::vector<std::string> log;
    auto* object = new Generated(&log);
    struct Case
    {
        const FUID* id;
        void* expected;
    } cases[] = {
        {&IFirst::iid, static_cast<IFirst*>(object)},
        {&ISecond::iid, static_cast<ISecond*>(object)},
        {&IBaseOfSecond::iid, static_cast<IBaseOfSecond*>(static_cast<ISecond*>(object))},
        {&FUnknown::iid, static_cast<FUnknown*>(static_cast<IFirst*>(object))},
    };
    for (const Case& c : cases) {
        void* obj = nullptr;
        EXPECT_EQ(object->queryInterface(c.id->toTUID(), &obj), S_OK);
        EXPECT_EQ(obj, c.expected);
        EXPECT_NE(obj, static_cast<void*>(object)) << "interfaces lie after the counted part";
    }
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->queryInterface(FObject::iid.toTUID(), &obj), E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(object->queryInterface(IFirst::iid.toTUID(), nullptr), E_INVALIDARG);

    // Four answered queries added four references to the first.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(object->release(), static_cast<uint32>(4 - i));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(log, (std::vector<std::string> {"hook", "destroyed"}));
}

class Unowned
    : public FUnknownImpl::ImplementsImpl<FUnknownImpl::QueryInterfaceEnd<FUnknownImpl::Detail::NonDestroyable>,
                                          FUnknownImpl::Directly<IFirst>, FUnknownImpl::Indirectly<>>
{
public:
    int32 first() override { return 1; }
};

TEST(GeneratedImplementationTest, NonDestroyableBaseIgnoresCounting)
{
    Unowned object; // lives on the stack: releases must never delete it
    void* obj = nullptr;
    EXPECT_EQ(object.queryInterface(IFirst::iid.toTUID(), &obj), S_OK);
    EXPECT_EQ(obj, static_cast<IFirst*>(&object));
    object.release();
    object.release();
    EXPECT_EQ(object.first(), 1);
}

class CoreCounted : public Core::ReferenceImpl<Core::IVirtualReference>
{
public:
    explicit CoreCounted(std::vector<std::string>* log) : log(log) {}
    ~CoreCounted() override { log->push_back("destroyed " + std::to_string(refCount.load())); }
    void beforeDestroy() override { log->push_back("before"); }
    std::vector<std::string>* log;
};

TEST(CoreReferenceTest, CountsAndDeletesThroughTheVirtualBase)
{
    std::vector<std::string> log;
    Core::IReference* reference = new CoreCounted(&log);
    EXPECT_EQ(reference->addRef(), 2);
    EXPECT_EQ(reference->addRef(), 3);
    EXPECT_EQ(reference->release(), 2);
    EXPECT_EQ(reference->release(), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(reference->release(), 0);
    EXPECT_EQ(log, (std::vector<std::string> {"before", "destroyed -1000"}));
}

} // namespace
