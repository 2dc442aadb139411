#include "tests/source/audio_engine/engine_test_support.h"

#include "foundation/logging/error_report_scope.h"
#include "foundation/system/exception.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/ae_plugin_reference.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// What the engine hands the application, and what reaches the error hook.
class TRecordingApplication final : public IEngineApplicationHooks
{
public:
    TRecordingApplication()
        : m_previousHook(ErrorHook())
    {
        shown().clear();
        InstallEngineApplicationHooks(this);
        SetErrorHook(&TRecordingApplication::hook);
    }
    ~TRecordingApplication() override
    {
        InstallEngineApplicationHooks(nullptr);
        SetErrorHook(m_previousHook);
    }

    QString pluginFailureText() const override { return failureText; }
    bool hasBackgroundTask(int64_t key) const override { return key == taskKey; }
    bool backgroundTaskOwnsErrors(int64_t) const override { return taskOwnsErrors; }
    void setBackgroundTaskError(int64_t key, const QString& text) override { taskErrors.push_back({key, text}); }
    void showNoAudioInputsNotice(const QString& text) override { notices.push_back(text); }

    static std::vector<QString>& shown()
    {
        static std::vector<QString> texts;
        return texts;
    }

    QString failureText = QStringLiteral("The plug-in %1 failed.");
    int64_t taskKey = -1;
    bool taskOwnsErrors = false;
    std::vector<std::pair<int64_t, QString>> taskErrors;
    std::vector<QString> notices;

private:
    static void hook(const TException& exception, bool) { shown().push_back(exception.message); }
    TErrorHook m_previousHook;
};

QString Framed(const QString& name, const QString& message)
{
    return QStringLiteral("Error reported by <b>%1</b>\n\n%2").arg(name, message);
}

struct TReportCase
{
    int32_t code;
    const char* element;
    QString shown; // empty: nothing shown
};

TEST(EngineErrors, WhatTheUserSeesForEachCode)
{
    const QString insertion = QStringLiteral("At this insertion point, the plug-in does not support the input channel layout.");
    const TReportCase cases[] = {
        {1025, "Limiter", {}},
        {1003, "Limiter", {}},
        {1004, "Limiter", {}},
        {1001, "Limiter", {}},
        {4242, "Limiter", {}},
        {1022, "Limiter", {}},
        {1008, "Sys: XFader", Framed("Master Section", insertion)},
        {1008, "Sys: Live Source", Framed("Live Input", insertion)},
        {1005, "Sys: CDR Ring Buffer", Framed("CD Writer", "Cannot handle the required sampling frequency.")},
        {1010, "Limiter", QStringLiteral("This plug-in has failed to start: Limiter")},
        {1015, "Limiter", QStringLiteral("bad freq ???")},
        {1002, "Limiter", Framed("Limiter", "An error has occurred.The operation was cancelled.")},
        {1021, "<b>Evil</b>", Framed("&lt;b&gt;Evil&lt;/b&gt;", "The plug-in could not be loaded.")},
        {1011, "Limiter", QStringLiteral("The plug-in Limiter failed.")},
        {1011, "", QStringLiteral("The plug-in Unknown failed.")},
    };
    for (const TReportCase& c : cases) {
        TRecordingApplication application;
        ReportAudioEngineError(0, TestDescriptor(c.element), c.code, 44100, 2);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(application.shown().empty()) << c.code << " " << c.element;
        } else {
            ASSERT_EQ(application.shown().size(), 1u) << c.code << " " << c.element;
            EXPECT_EQ(application.shown()[0], c.shown) << c.code;
        }
        EXPECT_TRUE(application.notices.empty());
    }
}

TEST(EngineErrors, NoAudioInputsGoesToTheActivatingScopeOrToTheNotice)
{
    TRecordingApplication application;
    ReportAudioEngineError(0, TestDescriptor("Sys: Live Source"), 1019);
    ASSERT_EQ(application.notices.size(), 1u);
    EXPECT_TRUE(application.notices[0].startsWith("You must select audio inputs"));
    EXPECT_TRUE(application.shown().empty());

    TTextTaskScope activating(EngineScopeKey<kActivatingLiveInput_tag>());
    ReportAudioEngineError(0, TestDescriptor("Sys: Live Source"), 1019);
    EXPECT_EQ(application.notices.size(), 1u);
    EXPECT_EQ(activating.text, application.notices[0]);
    EXPECT_TRUE(application.shown().empty());
}

TEST(EngineErrors, NothingIsShownWhileTheMasterSectionRebuildsOrAfterTheThreadReported)
{
    TRecordingApplication application;
    MasterSectionErrorSuppression().store(1);
    ReportAudioEngineError(0, TestDescriptor("Limiter"), 1005);
    MasterSectionErrorSuppression().store(0);
    EXPECT_TRUE(application.shown().empty());

    {
        TErrorReportGuard guard;
        CurrentErrorReportScope().reported = true;
        ReportAudioEngineError(0, TestDescriptor("Limiter"), 1005);
    }
    EXPECT_TRUE(application.shown().empty());
    ReportAudioEngineError(0, TestDescriptor("Limiter"), 1005);
    EXPECT_EQ(application.shown().size(), 1u);
}

TEST(EngineErrors, AReportFromAWorkerIsShownLaterOnTheMainThreadWithTheSameName)
{
    TRecordingApplication application;
    std::thread worker([] {
        TPluginDescriptorHandle descriptor = TestDescriptor("Worker Plug-in");
        ReportAudioEngineError(0, descriptor, 1006);
        descriptor.reset(); // the worker's handle is gone before the main thread runs
    });
    worker.join();
    EXPECT_TRUE(application.shown().empty()) << "not shown on the worker";
    ASSERT_TRUE(PumpUntil([&] { return !application.shown().empty(); }));
    EXPECT_EQ(application.shown()[0], Framed("Worker Plug-in", "Cannot handle the required number of input channels."));
}

TEST(EngineErrors, ABackgroundTaskGetsTheTextUnlessItOwnsItsErrors)
{
    const int64_t mainKey = CurrentThreadId().value();
    {
        TRecordingApplication application;
        application.taskKey = mainKey;
        ReportAudioEngineError(0, TestDescriptor("Limiter"), 1005);
        ASSERT_EQ(application.taskErrors.size(), 1u);
        EXPECT_EQ(application.taskErrors[0].first, mainKey);
        EXPECT_EQ(application.taskErrors[0].second, Framed("Limiter", "Cannot handle the required sampling frequency."));
        EXPECT_TRUE(application.shown().empty());

        ReportAudioEngineError(0, TestDescriptor("Limiter"), 1011);
        ASSERT_EQ(application.taskErrors.size(), 2u);
        EXPECT_TRUE(application.taskErrors[1].second.isEmpty());
        EXPECT_EQ(application.shown().size(), 1u) << "1011 is shown at once";
    }
    {
        TRecordingApplication application;
        application.taskKey = mainKey;
        application.taskOwnsErrors = true;
        ReportAudioEngineError(0, TestDescriptor("Limiter"), 1005);
        EXPECT_TRUE(application.taskErrors.empty());
        EXPECT_EQ(application.shown().size(), 1u);
    }
    {
        TRecordingApplication application;
        application.taskKey = 123456789; // a task whose thread is gone
        ReportAudioEngineError(123456789, TestDescriptor("Limiter"), 1005);
        EXPECT_TRUE(application.taskErrors.empty());
        EXPECT_EQ(application.shown().size(), 1u);
    }
}

TPluginDescriptorHandle Hosted(const char* name)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make(name, kPluginKindVst3, name);
    descriptor->modulePath = QStringLiteral("/plug-ins/test.vst3");
    return descriptor;
}

TEST(ElementCreation, HostedPlugInsThatFailToConstructAreReportedAndGiveNoElement)
{
    struct TCase
    {
        std::function<void()> thrower;
        QString shown;
    };
    const TCase cases[] = {
        {[] { throw std::runtime_error("boom"); }, QStringLiteral("The plug-in Hosted failed.")},
        {[] { throw TAudioEngineError(1010, TPluginDescriptorHandle()); },
         QStringLiteral("This plug-in has failed to start: Hosted")},
        {[] { throw EAudioEngineError::UnsupportedSampleRate; },
         Framed("Hosted", "Cannot handle the required sampling frequency.")},
    };
    for (const TCase& c : cases) {
        TRecordingApplication application;
        SetHostedElementFactory([&c](const TPluginDescriptorHandle&, const TElementConstruction&) -> TPluginReference* {
            c.thrower();
            return nullptr;
        });
        EXPECT_EQ(CreateQueueElement(Hosted("Hosted"), TElementConstruction()), nullptr);
        ASSERT_EQ(application.shown().size(), 1u);
        EXPECT_EQ(application.shown()[0], c.shown);
    }
    // Without a factory the engine's own element opens the plug-in through
    // plug-in hosting; with no hosting nothing opens and that is reported.
    SetHostedElementFactory({});
    TRecordingApplication application;
    EXPECT_EQ(CreateQueueElement(Hosted("Hosted"), TElementConstruction()), nullptr);
    ASSERT_EQ(application.shown().size(), 1u);
    EXPECT_EQ(application.shown()[0], QStringLiteral("This plug-in has failed to start: Hosted"));
}

TEST(ElementCreation, BuiltInElementsComeFromTheirDescriptorsFactory)
{
    TRecordingApplication application;
    TElementLog log;
    TFakeQueue queue;
    TPluginDescriptorHandle builtIn = TestDescriptor("Built In");
    builtIn->elementFactory = [&log](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TTestElement(d, c.owner, &log))->reference();
    };
    TElementConstruction construction;
    construction.owner = &queue;
    TPluginReference* reference = CreateQueueElement(builtIn, construction);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->element()->owner(), &queue);
    reference->send(EPluginOpcode::Release);
    EXPECT_EQ(log.destroyed, 1);

    builtIn->elementFactory = [](const TPluginDescriptorHandle&, const TElementConstruction&) -> TPluginReference* {
        throw std::runtime_error("no");
    };
    EXPECT_EQ(CreateQueueElement(builtIn, construction), nullptr);
    EXPECT_EQ(CreateQueueElement(TestDescriptor("Nothing"), construction), nullptr);
    EXPECT_EQ(CreateQueueElement(TPluginDescriptorHandle(), construction), nullptr);
    EXPECT_TRUE(application.shown().empty()) << "built-in failures are the caller's to report";
}

} // namespace
