#include "graphics/graphics_factory.h"

#include "base/iptr.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Graphics;

TEST(GraphicsFactoryTest, BackEndIsChosenByItsWholeName)
{
    const struct
    {
        const char* name;
        const char* backEnd; // null: no factory
    } cases[] = {
        {"DComp", "DComp"}, {"D2D", "D2D"}, {"GDI+", "GDI+"}, {"GDI", "GDI"}, {"default", "DComp"},
        {"d2d", nullptr},   {"GDI ", nullptr}, {"", nullptr},  {"Default", nullptr},
    };
    for (const auto& c : cases) {
        const IPtr<IGraphicsFactory> factory = owned(createGraphicsFactory(c.name));
        if (!c.backEnd) {
            EXPECT_FALSE(factory) << c.name;
            continue;
        }
        ASSERT_TRUE(factory) << c.name;
        EXPECT_EQ(dynamic_cast<GraphicsFactory*>(factory.get())->backEnd(), c.backEnd);
    }
    EXPECT_EQ(createGraphicsFactory(nullptr), nullptr);
}

TEST(GraphicsFactoryTest, EachCallMakesANewFactoryAnsweringItsIds)
{
    const IPtr<IGraphicsFactory> first = owned(createGraphicsFactory("D2D"));
    const IPtr<IGraphicsFactory> second = owned(createGraphicsFactory("D2D"));
    EXPECT_NE(first.get(), second.get());
    for (const FUID* id : {&IGraphicsFactory::iid, &kGraphicsFactoryBaseId, &FUnknown::iid}) {
        void* answer = nullptr;
        ASSERT_EQ(first->queryInterface(id->toTUID(), &answer), S_OK);
        EXPECT_EQ(answer, first.get());
        first->release();
    }
    void* answer = &answer;
    EXPECT_EQ(first->queryInterface(FUID(1, 1, 1, 1).toTUID(), &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
}
