#include "lib.qtx/source/actions/action_informer.h"

#include "lib.qtx/source/actions/action_ui_hooks.h"

#include <QtCore/QCoreApplication>

namespace {

struct TCategory
{
    const char* name;
    const char* title;
};

constexpr TCategory kCategories[] = {
    {"General", "Main commands"},
    {"File", "File commands"},
    {"Edit", "Edit commands"},
    {"View", "View and Navigation commands"},
    {"Windows", "Windows commands"},
    {"Workspace", "Workspace commands"},
    {"Analysis", "Analysis commands"},
    {"Tools", "Tools"},
    {"Options", "Options"},
    {"Help", "Help commands"},
    {"Custom#", "Custom commands #%1"},
    {"Log", "Log commands"},
    {"Tasks", "Tasks commands"},
    {"Switcher", "Switcher"},
    {"ToolWindow", "Tool Windows"},
    {"WorkspaceLayout", "Workspace Layout"},
    {"Import", "Import commands"},
    {"Export", "Export commands"},
    {"Ribbon", "Tabs"},
    {"Project", "Project"},
    {"NumPadNavigation", "Navigation (Numeric Pad)"},
};
constexpr uint32_t kCustomCategory = 10;
constexpr uint32_t kScriptContext = 0x10000;

// The answers without an application informer.
class TBaseActionInformer : public TActionInformer
{
public:
    bool isContextAvailable(uint32_t) const override { return true; }
    QString exclusiveGroupTitle(const QByteArray&, const char**) const override { return {}; }
    bool categoryName(uint32_t category, int number, QByteArray& name) const override
    {
        return BaseCategoryName(category, number, name);
    }
    QString categoryTitle(uint32_t category, int number) const override
    {
        return BaseCategoryTitle(category, number);
    }
    Qt::ShortcutContext shortcutContext(uint32_t context) const override { return DefaultShortcutContext(context); }
    int commandBarStyle(uint32_t category, int, const QByteArray&, bool*) const override
    {
        return BaseCommandBarStyle(category);
    }
};

TActionInformer* gInformer = nullptr;

} // namespace

TActionInformer::~TActionInformer() = default;

QString TActionInformer::contextTitle(uint32_t context, QIcon* icon) const
{
    if (context != kScriptContext)
        return {};
    const auto& title = ActionUiHooks().documentTypeTitle;
    return title ? title(QByteArrayLiteral("Script"), icon) : QString();
}

QList<TActionKey> TActionInformer::contextDocumentTypes(uint32_t context) const
{
    if (context == kScriptContext)
        return {QByteArrayLiteral("Script")};
    return {};
}

QString TActionInformer::customActionText(const TActionKey& key, const TAction::TGerm* germ, bool longText,
                                          const TActionRegistry* registry) const
{
    QString text = germ ? germ->text : QString();
    if (germ && germ->descriptor && (germ->descriptor->options & ActionOption::InformerTextHook))
        text = textHook(text, germ, registry);
    QString parameter = ActionKeyParameterText(key);
    if (parameter.isEmpty())
        return text;
    constexpr uint64_t presetCommand = ActionOption::PresetData | ActionOption::Parameterised;
    if (germ && germ->descriptor && (germ->descriptor->options & presetCommand) == presetCommand) {
        const qsizetype suffix = parameter.lastIndexOf(QLatin1String(".dat"));
        if (suffix > 0)
            parameter.truncate(suffix);
        parameter = parameter.mid(parameter.lastIndexOf(u'/') + 1);
    }
    if (longText)
        return text + QStringLiteral(" (") + parameter + u')';
    return parameter;
}

QString TActionInformer::customActionHelpText(const TActionKey&, const TAction::TGerm* germ, bool fallback) const
{
    return GermHelpText(germ, fallback);
}

QString TActionInformer::textHook(const QString& text, const TAction::TGerm*, const TActionRegistry*) const
{
    return text;
}

QAction::MenuRole TActionInformer::menuRole(const TActionKey& key) const
{
    if (key == "ActExitApp")
        return QAction::QuitRole;
    if (key == "ActAbout")
        return QAction::AboutRole;
    if (key == "ActEditPreferences")
        return QAction::PreferencesRole;
    return QAction::NoRole;
}

void TActionInformer::actionCreated(TActionRegistry*, QAction* action)
{
    const auto* own = qobject_cast<TAction*>(action);
    if (!own || !own->descriptor() || qstrcmp(own->descriptor()->key, "ActWhatsThis") != 0)
        return;
    QObject* application = QCoreApplication::instance();
    if (application && application->metaObject()->indexOfSignal("signalWhatsThisActivated(bool)") >= 0)
        QObject::connect(application, SIGNAL(signalWhatsThisActivated(bool)), action, SLOT(setChecked(bool)));
}

bool BaseCategoryName(uint32_t category, int number, QByteArray& name)
{
    if (category < std::size(kCategories)) {
        name = kCategories[category].name;
        if (category == kCustomCategory)
            name += QByteArray::number(number);
        return true;
    }
    return !name.isEmpty();
}

QString BaseCategoryTitle(uint32_t category, int number)
{
    if (category >= std::size(kCategories))
        return {};
    const QString title = QCoreApplication::translate("UI", kCategories[category].title, "Group of Commands");
    return category == kCustomCategory ? title.arg(number + 1) : title;
}

Qt::ShortcutContext DefaultShortcutContext(uint32_t context)
{
    return context == 0x100 ? Qt::ApplicationShortcut : Qt::WindowShortcut;
}

int BaseCommandBarStyle(uint32_t category)
{
    switch (category) {
    case 11:
    case 12:
        return 1;
    case 14:
        return 2;
    default:
        return 4;
    }
}

TActionInformer& ActionInformer()
{
    static TBaseActionInformer base;
    return gInformer ? *gInformer : base;
}

void SetActionInformer(TActionInformer* informer)
{
    gInformer = informer;
}
