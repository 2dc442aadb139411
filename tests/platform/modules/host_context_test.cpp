#include "platform/modules/host_context.h"

#include "base/iptr.h"
#include "graphics/graphics_factory.h"
#include "platform/modules/component_factory.h"
#include "platform/modules/factory_creator.h"
#include "platform/modules/shared_graphics_factory.h"
#include "platform/modules/video_output_callback.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Halvorn;
using namespace Halvorn::VerOdozava;

namespace {

// A small service object that counts its references.
class IService : public FUnknown
{
public:
    virtual int which() = 0;
    static constexpr FUID iid {0x11112222, 0x33334444, 0x55556666, 0x77778888};

protected:
    ~IService() = default;
};

class NumberedService final : public FUnknownImpl::Implements<IService>
{
public:
    explicit NumberedService(int number) : number(number) {}
    int which() override { return number; }

private:
    int number;
};

// Records its calls in a shared log; owns its service like an owning provider.
class Provider final : public IFUnknownProvider
{
public:
    Provider(std::string name, FUnknown* object, std::vector<std::string>& log)
        : name(std::move(name)), object(object), log(log)
    {
    }
    ~Provider() override
    {
        log.push_back(name + " deleted");
        if (object)
            object->release();
    }
    FUnknown* getUnknown() override { return object; }
    void reset() override
    {
        log.push_back(name + " reset");
        if (object)
            object->release();
        object = nullptr;
    }

private:
    std::string name;
    FUnknown* object;
    std::vector<std::string>& log;
};

IContextAccess* contextAccess()
{
    void* answer = nullptr;
    Context::instance()->queryInterface(IContextAccess::iid.toTUID(), &answer);
    return static_cast<IContextAccess*>(answer);
}

// Every test leaves the process-wide context without providers.
class HostContextTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        contextAccess()->removeAllProviders();
        Graphics::releaseSharedGraphicsFactory();
    }

    IHostClasses* const context = Context::instance();
    std::vector<std::string> log;
};

FUnknown* createHostClass(const FUID& id, tresult* result = nullptr)
{
    FUnknown* object = reinterpret_cast<FUnknown*>(&object); // must be overwritten
    const tresult answer = Context::instance()->createHostClass(id.toTUID(), &object);
    if (result)
        *result = answer;
    return object;
}

} // namespace

TEST_F(HostContextTest, IsOneObjectThatCountingNeverDestroys)
{
    std::vector<IHostClasses*> seen(4);
    std::vector<std::thread> threads;
    for (IHostClasses*& slot : seen)
        threads.emplace_back([&slot] { slot = Context::instance(); });
    for (std::thread& thread : threads)
        thread.join();
    for (IHostClasses* each : seen)
        EXPECT_EQ(each, context);
    EXPECT_EQ(context->addRef(), 1u);
    EXPECT_EQ(context->release(), 1u);
    EXPECT_EQ(context->release(), 1u);
}

TEST_F(HostContextTest, AnswersItsOwnViews)
{
    void* answer = nullptr;
    ASSERT_EQ(context->queryInterface(FUnknown::iid.toTUID(), &answer), S_OK);
    EXPECT_EQ(answer, static_cast<void*>(context)); // the host-classes view, not the other
    ASSERT_EQ(context->queryInterface(IHostClasses::iid.toTUID(), &answer), S_OK);
    EXPECT_EQ(answer, static_cast<void*>(context));
    IContextAccess* access = contextAccess();
    ASSERT_NE(access, nullptr);
    EXPECT_NE(static_cast<void*>(access), static_cast<void*>(context));
    // Both views answer alike.
    ASSERT_EQ(access->queryInterface(FUnknown::iid.toTUID(), &answer), S_OK);
    EXPECT_EQ(answer, static_cast<void*>(context));
    EXPECT_EQ(context->queryInterface(FUnknown::iid.toTUID(), nullptr), E_INVALIDARG);
}

TEST_F(HostContextTest, OtherInterfacesComeFromTheFirstProviderThatHasThem)
{
    IContextAccess* access = contextAccess();
    EXPECT_FALSE(access->addProvider(nullptr));
    ASSERT_TRUE(access->addProvider(new Provider("empty", nullptr, log)));
    ASSERT_TRUE(access->addProvider(new Provider("first", static_cast<IService*>(new NumberedService(1)), log)));
    ASSERT_TRUE(access->addProvider(new Provider("second", static_cast<IService*>(new NumberedService(2)), log)));

    void* answer = nullptr;
    ASSERT_EQ(context->queryInterface(IService::iid.toTUID(), &answer), S_OK);
    auto* service = static_cast<IService*>(answer);
    EXPECT_EQ(service->which(), 1);
    service->release();

    answer = &answer;
    EXPECT_EQ(context->queryInterface(FUID(9, 9, 9, 9).toTUID(), &answer), S_FALSE);
    EXPECT_EQ(answer, nullptr);

    access->removeAllProviders();
    EXPECT_EQ(log, (std::vector<std::string> {"empty reset", "first reset", "second reset", "empty deleted",
                                             "first deleted", "second deleted"}));
    EXPECT_EQ(context->queryInterface(IService::iid.toTUID(), &answer), S_FALSE);
}

TEST_F(HostContextTest, SharedGraphicsFactoryIsTheSameObjectEachTime)
{
    tresult result = S_OK;
    EXPECT_EQ(createHostClass(Graphics::kGraphicsFactoryBaseId, &result), nullptr);
    EXPECT_EQ(result, S_FALSE);

    Graphics::createSharedGraphicsFactory();
    Graphics::IGraphicsFactory* shared = Graphics::sharedGraphicsFactory();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(dynamic_cast<Graphics::GraphicsFactory*>(shared)->backEnd(), "D2D");
    FUnknown* first = createHostClass(Graphics::kGraphicsFactoryBaseId, &result);
    EXPECT_EQ(result, S_OK);
    FUnknown* second = createHostClass(Graphics::kGraphicsFactoryBaseId);
    EXPECT_EQ(first, static_cast<FUnknown*>(shared));
    EXPECT_EQ(second, first);
    EXPECT_EQ(shared->release(), 2u); // the slot's and the second's
    shared->release();

    Graphics::createSharedGraphicsFactory(); // replaces the one held
    EXPECT_NE(Graphics::sharedGraphicsFactory(), nullptr);
    Graphics::releaseSharedGraphicsFactory();
    EXPECT_EQ(Graphics::sharedGraphicsFactory(), nullptr);
    EXPECT_EQ(createHostClass(Graphics::kGraphicsFactoryBaseId), nullptr);
}

TEST_F(HostContextTest, FactoryCreatorIsNewEachTime)
{
    const IPtr<FUnknown> first = owned(createHostClass(Graphics::IFactoryCreator::iid));
    const IPtr<FUnknown> second = owned(createHostClass(Graphics::IFactoryCreator::iid));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    auto* creator = static_cast<Graphics::IFactoryCreator*>(first.get());

    const IPtr<Graphics::IGraphicsFactory> unnamed = owned(creator->createFactory(nullptr));
    const IPtr<Graphics::IGraphicsFactory> named = owned(creator->createFactory("D2D"));
    ASSERT_TRUE(unnamed && named);
    EXPECT_NE(unnamed.get(), named.get());
    EXPECT_EQ(dynamic_cast<Graphics::GraphicsFactory*>(unnamed.get())->backEnd(),
              dynamic_cast<Graphics::GraphicsFactory*>(named.get())->backEnd());
    EXPECT_EQ(creator->createFactory("Vulkan"), nullptr);

    void* answer = nullptr;
    EXPECT_EQ(creator->queryInterface(Graphics::IFactoryCreator::iid.toTUID(), nullptr), E_INVALIDARG);
    ASSERT_EQ(creator->queryInterface(Graphics::IFactoryCreator::iid.toTUID(), &answer), S_OK);
    EXPECT_EQ(answer, creator);
    creator->release();
    EXPECT_EQ(creator->queryInterface(IHostClasses::iid.toTUID(), &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
}

TEST_F(HostContextTest, ComponentFactoryIsTheCurrentOne)
{
    EXPECT_EQ(createHostClass(IComponentFactory::iid), nullptr);
    const IPtr<ComponentFactory> factory = owned(new ComponentFactory(std::vector<std::string> {}, {}));
    tresult result = S_FALSE;
    FUnknown* made = createHostClass(IComponentFactory::iid, &result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(made, static_cast<IComponentFactory*>(factory.get()));
    EXPECT_EQ(made->release(), 1u);
}

TEST_F(HostContextTest, UnknownClassGivesNullAndFalse)
{
    tresult result = S_OK;
    EXPECT_EQ(createHostClass(FUID(5, 6, 7, 8), &result), nullptr);
    EXPECT_EQ(result, S_FALSE);
    EXPECT_EQ(context->createHostClass(FUID(5, 6, 7, 8).toTUID(), nullptr), E_INVALIDARG);
}

TEST(VideoOutputCallbackTest, PassesBothValuesInOrder)
{
    std::vector<std::pair<int32, int32>> calls;
    const IPtr<VideoClient::VideoOutputCallback> callback = owned(
        new VideoClient::VideoOutputCallback([&calls](int32 first, int32 second) { calls.emplace_back(first, second); }));
    callback->outputChanged(1920, 1080);
    callback->outputChanged(-1, 0);
    EXPECT_EQ(calls, (std::vector<std::pair<int32, int32>> {{1920, 1080}, {-1, 0}}));

    const IPtr<VideoClient::VideoOutputCallback> silent = owned(new VideoClient::VideoOutputCallback(nullptr));
    silent->outputChanged(1, 2);

    void* answer = nullptr;
    ASSERT_EQ(callback->queryInterface(Video::IVideoOutputCallback::iid.toTUID(), &answer), S_OK);
    static_cast<Video::IVideoOutputCallback*>(answer)->release();
    EXPECT_EQ(callback->queryInterface(Graphics::IFactoryCreator::iid.toTUID(), &answer), E_NOINTERFACE);
    EXPECT_EQ(callback->queryInterface(FUnknown::iid.toTUID(), nullptr), E_INVALIDARG);
}
