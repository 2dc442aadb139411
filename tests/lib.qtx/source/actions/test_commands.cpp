#include "test_commands.h"

#include "lib.qtx/source/actions/command_tables.h"

#include "foundation/settings/auto_setting.h"

namespace {

constexpr uint32_t kCtrl = 0x04000000;
constexpr uint32_t kAlt = 0x08000000;

// Fields: key, parameter text, context, category, number, group,
// translation context, text, icon text, tool tip, status tip, What's This,
// icon, default keys, options, reserved.
const TCommandDescriptor kTestCommands[] = {
    {"ActTPlain", nullptr, 0x200, 2, -1, nullptr, nullptr, "Plain Command...", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, 0, 0},
    {"ActTCheck", nullptr, 0x200, 2, -1, nullptr, nullptr, "Check", "Chk", nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::Checkable, 0},
    {"ActTState", nullptr, 0x200, 2, -1, nullptr, nullptr, "State", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::CheckableWithState, 0},
    {"ActTSilent", nullptr, 0x200, 2, -1, nullptr, nullptr, "Silent", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     0, 0},
    {"ActTThrow", nullptr, 0x200, 2, -1, nullptr, nullptr, "Throw", nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0,
     0},
    {"ActTLater", nullptr, 0x200, 2, -1, nullptr, nullptr, "Later", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::NotifyUpdatedLater, 0},
    {"ActTNow", nullptr, 0x200, 2, -1, nullptr, nullptr, "Now", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::NotifyUpdatedAtOnce, 0},
    {"ActTQueued", nullptr, 0x200, 2, -1, nullptr, nullptr, "Queued", nullptr, nullptr, nullptr, nullptr, nullptr,
     {}, ActionOption::QueuedHandler, 0},
    {"ActTDoc", nullptr, 0x10300, 2, -1, nullptr, nullptr, "Doc", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::ActiveDocUpdate, 0},
    {"ActTGlobal", nullptr, 0x200, 2, -1, nullptr, nullptr, "Global", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::Global, 0},
    {"ActTDev", nullptr, 0x200, 2, -1, nullptr, nullptr, "Developer", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::Developer, 0},
    {"ActTHelp", nullptr, 0x200, 2, -1, nullptr, nullptr, "Help", nullptr, nullptr, nullptr,
     "First line<br>Second line<ul><li>item</li></ul>", nullptr, {}, 0, 0},
    {"ActTForward", nullptr, 0x200, 2, -1, nullptr, nullptr, "Forward", nullptr, nullptr, nullptr, nullptr, nullptr, {},
     ActionOption::Forwarded, 0},
    {"ActTForward2", nullptr, 0x200, 2, -1, nullptr, nullptr, "Forward 2", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, ActionOption::Forwarded, 0},
    {"ActTForwardCheck", nullptr, 0x200, 2, -1, nullptr, nullptr, "Forward check", nullptr, nullptr, nullptr,
     nullptr, nullptr, {}, ActionOption::Forwarded | ActionOption::Checkable, 0},
    {"ActTOther", nullptr, 0x999, 2, -1, nullptr, nullptr, "Other context", nullptr, nullptr, nullptr, nullptr, nullptr,
     {}, 0, 0},
    {"ActTKeyA", nullptr, 0x200, 2, -1, nullptr, nullptr, "Key A", nullptr, nullptr, nullptr, nullptr, nullptr,
     {kCtrl | kAlt | 'K', 0, 0, 0}, 0, 0},
    {"ActTKeyB", nullptr, 0x200, 2, -1, nullptr, nullptr, "Key B", nullptr, nullptr, nullptr, nullptr, nullptr,
     {kCtrl | kAlt | 'J', kCtrl | kAlt | 'L', 0, 0}, 0, 0},
    {"ActTFixed", nullptr, 0x200, 2, -1, nullptr, nullptr, "Fixed", nullptr, nullptr, nullptr, nullptr, nullptr,
     {kCtrl | kAlt | 'F', 0, 0, 0}, ActionOption::Hardwired | ActionOption::FixedShortcut, 0},
    {"ActTPreset", nullptr, 0x200, 1001, -1, nullptr, nullptr, "Apply Preset", nullptr, nullptr, nullptr, nullptr,
     nullptr, {}, ActionOption::Parameterised | ActionOption::PresetData, 0},
    {"ActTPreset>1", "%factory%/One.dat", 0x200, 1001, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, {kCtrl | kAlt | '1', 0, 0, 0}, ActionOption::Parameterised | ActionOption::PresetData, 0},
    {"ActTPreset>2", "%factory%/Two.dat", 0x200, 1001, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, {kCtrl | kAlt | '2', 0, 0, 0}, ActionOption::Parameterised | ActionOption::PresetData, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0},
};

} // namespace

void RegisterTestCommands()
{
    static const bool registered = [] {
        RegisterProgramCommandTables();
        RegisterActionDescriptors(kCommandTable6);
        RegisterActionDescriptors(kTestCommands);
        return true;
    }();
    Q_UNUSED(registered);
}

TAutoSetting* FindSettingGroup(const char* name)
{
    TFlexList<TAutoSetting>* groups = AutoSettingList();
    for (TAutoSetting* group = groups ? groups->head() : nullptr; group; group = TFlexList<TAutoSetting>::next(group)) {
        if (group->name == name)
            return group;
    }
    return nullptr;
}

TTestWindow::TTestWindow(QWidget* parent)
    : QWidget(parent)
    , m_registry(std::make_unique<TActionRegistry>(this, QByteArrayLiteral("TestRegistry"), 0, QIcon()))
{
    RegisterTestCommands();
    RegisterActionRegistry(m_registry.get());
}

TTestWindow::~TTestWindow()
{
    // The actions are children of this window and go with it; the registry first.
    m_registry.reset();
}

void TTestWindow::handle(const QByteArray& key)
{
    const TAnswer answer = answers.value(key);
    const QString* text = answer.text.isEmpty() ? nullptr : &answer.text;
    if (!TActionRegistry::reportActionState(m_registry.get(), answer.enabled, answer.checked, text))
        return;
    ++m_runs[key];
}

void TTestWindow::_ActTPlain()
{
    repeatedFlags.append(m_registry->isRepeated());
    byShortcut.append(m_registry->triggeredByShortcut());
    handle("ActTPlain");
}

void TTestWindow::_ActTCheck()
{
    handle("ActTCheck");
}

void TTestWindow::_ActTState(bool checked)
{
    states.append(checked);
    handle("ActTState");
}

void TTestWindow::_ActTSilent()
{
    if (TActionRegistry::currentUpdatingAction(m_registry.get()))
        return;
    ++m_runs["ActTSilent"];
}

void TTestWindow::_ActTThrow()
{
    if (TActionRegistry::currentUpdatingAction(m_registry.get()))
        throw std::runtime_error("handler failed");
    ++m_runs["ActTThrow"];
}

void TTestWindow::_ActTLater()
{
    handle("ActTLater");
}

void TTestWindow::_ActTNow()
{
    handle("ActTNow");
}

void TTestWindow::_ActTQueued()
{
    handle("ActTQueued");
}

void TTestWindow::_ActTDoc()
{
    handle("ActTDoc");
}

void TTestWindow::_ActTKeyA()
{
    handle("ActTKeyA");
}

void TTestWindow::_ActTKeyB()
{
    handle("ActTKeyB");
}

void TTestWindow::_ActTPreset()
{
    handle("ActTPreset");
}

void TTestWindow::_ActTForward(const TActionRegistry* registry)
{
    if (!TActionRegistry::reportActionState(registry, answers.value("ActTForward").enabled))
        return;
    forwardedData.append(QVariant());
    ++m_runs["ActTForward"];
}

void TTestWindow::_ActTForward(const TActionRegistry* registry, QVariant data)
{
    if (!TActionRegistry::reportActionState(registry, answers.value("ActTForward").enabled))
        return;
    forwardedData.append(data);
    ++m_runs["ActTForward"];
}

void TTestWindow::_ActTForward2(const TActionRegistry* registry)
{
    if (TActionRegistry::reportActionState(registry, true))
        ++m_runs["ActTForward2"];
}

void TTestWindow::_ActTForwardCheck(const TActionRegistry* registry)
{
    if (TActionRegistry::reportActionState(registry, true, toggleState ? 1 : 0))
        toggleState = !toggleState;
}

void TTestWindow::_ForwardAction()
{
    ForwardAction(m_registry.get(), sender(), false, forwardTarget);
}

void TTestWindow::_ForwardActionSimple()
{
    ForwardAction(m_registry.get(), sender(), true, {});
}

TTestInformer::TTestInformer()
{
    SetActionInformer(this);
}

TTestInformer::~TTestInformer()
{
    SetActionInformer(nullptr);
}
