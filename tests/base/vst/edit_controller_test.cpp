#include "base/vst/edit_controller.h"

#include "tests/base/vst/host_fakes.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvorn;
using namespace Halvorn::Vst;
using namespace HostFakes;

namespace {

// A parameter that counts the change notifications it receives.
class CountingParameter final : public Parameter
{
public:
    CountingParameter(ParamID id, int32 stepCount = 0, int32 precision = 4)
    {
        info.id = id;
        info.stepCount = stepCount;
        setPrecision(precision);
    }
    void updateDone(int32 message) override
    {
        if (message == 1)
            ++notifications;
    }
    // A plain range of 0..100.
    ParamValue toPlain(ParamValue value) const override { return value * 100; }
    ParamValue toNormalized(ParamValue plain) const override { return plain / 100; }

    int notifications = 0;
};

std::u16string text(ParamValue value, int32 stepCount, int32 precision)
{
    auto* parameter = new CountingParameter(1, stepCount, precision);
    String128 out;
    std::fill(std::begin(out), std::end(out), u'#');
    parameter->toString(value, out);
    parameter->release();
    return out;
}

// Adds parameters as derived controllers do in initialize.
class TestController final : public EditController
{
public:
    void add(Parameter* parameter) { parameters.addParameter(parameter); }
};

class EditControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = new TestController;
        gain = new CountingParameter(10);
        toggle = new CountingParameter(20, 1);
        add(gain);
        add(toggle);
    }
    void TearDown() override { EXPECT_EQ(controller->release(), 0u); }

    void add(Parameter* parameter) { controller->add(parameter); }

    TestController* controller = nullptr;
    CountingParameter* gain = nullptr;
    CountingParameter* toggle = nullptr;
};

} // namespace

TEST(ParameterTest, SetNormalizedClampsAndNotifiesOnChange)
{
    auto* parameter = new CountingParameter(1);
    EXPECT_TRUE(parameter->setNormalized(1.7));
    EXPECT_EQ(parameter->getNormalized(), 1.0);
    EXPECT_EQ(parameter->notifications, 1);
    EXPECT_FALSE(parameter->setNormalized(1.0));
    EXPECT_EQ(parameter->notifications, 1);
    EXPECT_TRUE(parameter->setNormalized(-3));
    EXPECT_EQ(parameter->getNormalized(), 0.0);
    EXPECT_EQ(parameter->notifications, 2);
    parameter->release();
}

TEST(ParameterTest, TextForms)
{
    struct Case
    {
        ParamValue value;
        int32 stepCount;
        int32 precision;
        std::u16string expected;
    };
    const Case cases[] = {
        {0.75, 1, 4, u"On"}, {0.5, 1, 4, u"Off"}, {0.25, 0, 2, u"0.25"},
        {0.333, 0, 2, u"0.33"}, {0.5, 0, 4, u"0.5000"}, {1.0, 0, 0, u"1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value, c.stepCount, c.precision), c.expected) << c.value;
}

TEST(ParameterTest, FromString)
{
    struct Case
    {
        const TChar* text;
        bool ok;
        ParamValue value;
    };
    const Case cases[] = {
        {u"0.5", true, 0.5}, {u"  0.125 dB", true, 0.125}, {u"abc", true, 9.0},
        {u"", false, 9.0}, {u"   ", false, 9.0}, {nullptr, false, 9.0},
    };
    auto* parameter = new CountingParameter(1);
    for (const Case& c : cases) {
        ParamValue value = 9.0;
        EXPECT_EQ(parameter->fromString(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
    parameter->release();
}

TEST(ParameterTest, UnitAndPrecisionAndClassName)
{
    auto* parameter = new CountingParameter(1);
    EXPECT_EQ(parameter->getPrecision(), 4);
    parameter->setUnitID(7);
    EXPECT_EQ(parameter->getUnitID(), 7);
    EXPECT_EQ(parameter->getInfo().unitId, 7);
    EXPECT_STREQ(parameter->className(), "Parameter");
    EXPECT_TRUE(parameter->isTypeOf("FObject", true));
    parameter->release();
}

TEST_F(EditControllerTest, ParametersByIndexAndId)
{
    EXPECT_EQ(controller->getParameterCount(), 2);
    ParameterInfo info {};
    EXPECT_EQ(controller->getParameterInfo(1, info), S_OK);
    EXPECT_EQ(info.id, 20u);
    EXPECT_EQ(info.stepCount, 1);
    for (int32 index : {-1, 2})
        EXPECT_EQ(controller->getParameterInfo(index, info), S_FALSE) << index;
    EXPECT_EQ(controller->getParameterInfoByTag(10, info), S_OK);
    EXPECT_EQ(info.id, 10u);
    EXPECT_EQ(controller->getParameterInfoByTag(99, info), S_FALSE);
    EXPECT_EQ(controller->getParameterObject(20), toggle);
    EXPECT_EQ(controller->getParameterObject(99), nullptr);
}

TEST_F(EditControllerTest, SameIdTwiceFindsTheSecond)
{
    auto* again = new CountingParameter(10);
    add(again);
    EXPECT_EQ(controller->getParameterObject(10), again);
    EXPECT_EQ(controller->getParameterCount(), 3);
}

TEST_F(EditControllerTest, ValuesAndConversions)
{
    EXPECT_EQ(controller->setParamNormalized(10, 0.25), S_OK);
    EXPECT_EQ(controller->getParamNormalized(10), 0.25);
    EXPECT_EQ(controller->setParamNormalized(10, 0.25), S_OK) << "no change is still done";
    EXPECT_EQ(gain->notifications, 1);
    EXPECT_EQ(controller->setParamNormalized(99, 0.5), S_FALSE);
    EXPECT_EQ(controller->getParamNormalized(99), 0.0);
    EXPECT_EQ(controller->normalizedParamToPlain(10, 0.5), 50.0);
    EXPECT_EQ(controller->plainParamToNormalized(10, 25.0), 0.25);
    EXPECT_EQ(controller->normalizedParamToPlain(99, 0.5), 0.5);
    EXPECT_EQ(controller->plainParamToNormalized(99, 25.0), 25.0);

    String128 string;
    EXPECT_EQ(controller->getParamStringByValue(20, 0.9, string), S_OK);
    EXPECT_EQ(std::u16string(string), u"On");
    EXPECT_EQ(controller->getParamStringByValue(99, 0.9, string), S_FALSE);
    TChar half[] = u"0.5";
    TChar empty[] = u"";
    ParamValue value = 0;
    EXPECT_EQ(controller->getParamValueByString(10, half, value), S_OK);
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(controller->getParamValueByString(10, empty, value), S_FALSE);
    EXPECT_EQ(controller->getParamValueByString(99, half, value), S_FALSE);
}

TEST_F(EditControllerTest, EditsGoToTheHandler)
{
    EXPECT_EQ(controller->beginEdit(10), S_FALSE);
    EXPECT_EQ(controller->performEdit(10, 0.5), S_FALSE);
    EXPECT_EQ(controller->endEdit(10), S_FALSE);
    EXPECT_EQ(controller->startGroupEdit(), E_NOTIMPL);
    EXPECT_EQ(controller->finishGroupEdit(), E_NOTIMPL);
    EXPECT_EQ(controller->setDirty(1), E_NOTIMPL);
    EXPECT_EQ(controller->requestOpenEditor("editor"), E_NOTIMPL);

    auto* handler = new ComponentHandler;
    EXPECT_EQ(controller->setComponentHandler(handler), S_OK);
    EXPECT_EQ(references(handler), 2u);
    EXPECT_EQ(controller->setComponentHandler(handler), S_OK);
    EXPECT_EQ(references(handler), 2u) << "the same handler again changes no count";
    controller->beginEdit(10);
    controller->performEdit(10, 0.5);
    controller->endEdit(10);
    EXPECT_EQ(handler->calls, (std::vector<EditCall> {{"begin", 10, 0}, {"perform", 10, 0.5}, {"end", 10, 0}}));
    EXPECT_EQ(controller->startGroupEdit(), E_NOTIMPL) << "the handler has no second interface";

    auto* grouped = new ComponentHandlerWithGroups;
    EXPECT_EQ(controller->setComponentHandler(grouped), S_OK);
    EXPECT_EQ(references(handler), 1u);
    EXPECT_EQ(references(grouped), 3u) << "one reference for each of its two interfaces";
    controller->startGroupEdit();
    controller->finishGroupEdit();
    controller->setDirty(1);
    controller->requestOpenEditor("editor");
    EXPECT_EQ(grouped->calls, (std::vector<std::string> {"start", "finish", "dirty", "open editor"}));

    EXPECT_EQ(controller->setComponentHandler(nullptr), S_OK);
    EXPECT_EQ(references(grouped), 1u);
    EXPECT_EQ(controller->startGroupEdit(), E_NOTIMPL);
    handler->release();
    grouped->release();
}

TEST_F(EditControllerTest, TerminateReleasesParametersAndHandlers)
{
    auto* grouped = new ComponentHandlerWithGroups;
    gain->addRef();
    controller->initialize(nullptr);
    controller->setComponentHandler(grouped);
    EXPECT_EQ(controller->terminate(), S_OK);
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->getParameterObject(10), nullptr);
    EXPECT_EQ(references(gain), 1u);
    EXPECT_EQ(references(grouped), 1u);
    EXPECT_EQ(controller->getComponentHandler(), nullptr);
    gain->release();
    grouped->release();
}

TEST_F(EditControllerTest, FixedAnswersAndInterfaces)
{
    EXPECT_EQ(controller->setComponentState(nullptr), E_NOTIMPL);
    EXPECT_EQ(controller->setState(nullptr), E_NOTIMPL);
    EXPECT_EQ(controller->getState(nullptr), E_NOTIMPL);
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(controller->setKnobMode(2), S_OK);
    EXPECT_EQ(controller->openHelp(1), S_FALSE);
    EXPECT_EQ(controller->openAboutBox(0), S_FALSE);

    for (const FUID& iid : {IEditController::iid, IEditController2::iid, IPluginBase::iid, IConnectionPoint::iid}) {
        void* object = nullptr;
        ASSERT_EQ(controller->queryInterface(iid.toTUID(), &object), S_OK);
        controller->release();
    }
    void* object = nullptr;
    EXPECT_EQ(controller->queryInterface(IComponent::iid.toTUID(), &object), E_NOINTERFACE);
    EXPECT_STREQ(controller->className(), "EditController");
    EXPECT_TRUE(controller->isTypeOf("ComponentBase", true));
}
