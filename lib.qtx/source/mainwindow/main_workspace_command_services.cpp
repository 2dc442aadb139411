#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"

#include <QtCore/QLocale>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace {

IMainWorkspaceCommandServices* gCommandServicesInstalled = nullptr;

// The montage's inspector target travels with the montage object.
constexpr const char* kCommandServicesInspectorTarget = "inspectorTarget";

class TAutoSetting_SpectrumEdit final : public TAutoSetting
{
public:
    TAutoSetting_SpectrumEdit()
        : TAutoSetting(102, "SpectrumEdit", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TSpectrumEditSettings& values = SpectrumEditSettings();
        values.tip = reader.readBool(true, "tip");
        values.autoPlay = reader.readBool(false, "autoPlay");
    }

    void write(TArchiveSerializer& writer) override
    {
        const TSpectrumEditSettings& values = SpectrumEditSettings();
        writer.writeBool(values.tip, "tip");
        writer.writeBool(values.autoPlay, "autoPlay");
    }
};

TAutoSetting_SpectrumEdit gSpectrumEditGroup;

class TAutoSetting_HelpLinks final : public TAutoSetting
{
public:
    TAutoSetting_HelpLinks()
        : TAutoSetting(102, "HelpLinks", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        THelpLinkSettings& values = HelpLinkSettings();
        values.redirectAddress = reader.readString(values.redirectAddress, "redirect");
        values.legalNoticesAddress = reader.readString(values.legalNoticesAddress, "legal");
    }

    void write(TArchiveSerializer& writer) override
    {
        const THelpLinkSettings& values = HelpLinkSettings();
        writer.writeString(values.redirectAddress, "redirect");
        writer.writeString(values.legalNoticesAddress, "legal");
    }
};

TAutoSetting_HelpLinks gHelpLinksGroup;

} // namespace

QWidget* IMainWorkspaceCommandServices::activeDocView() const
{
    return GetActiveDocView();
}

TDocument* IMainWorkspaceCommandServices::activeDocument() const
{
    return GetActiveDocument();
}

TDocument* IMainWorkspaceCommandServices::activeDocumentOfKind(int kind) const
{
    if (const auto& centre = MainWorkspaceHooks().notificationCentreDocument)
        return centre(kind, false);
    TDocument* document = activeDocument();
    return document && document->type() && document->type()->id() == kind ? document : nullptr;
}

TDocument* IMainWorkspaceCommandServices::lastMontage() const
{
    constexpr int montageKind = 2;
    if (const auto& centre = MainWorkspaceHooks().notificationCentreDocument) {
        if (TDocument* active = centre(montageKind, false))
            return active;
        return centre(montageKind, true);
    }
    return activeDocumentOfKind(montageKind);
}

bool IMainWorkspaceCommandServices::floatingMetersPossible() const
{
    for (const QPointer<TToolWindow>& meter : std::as_const(FloatingMeterList())) {
        if (meter)
            return true;
    }
    return false;
}

void IMainWorkspaceCommandServices::toggleFloatingMeters()
{
    bool anyVisible = false;
    for (const QPointer<TToolWindow>& meter : std::as_const(FloatingMeterList()))
        anyVisible = anyVisible || (meter && meter->isVisible());
    for (const QPointer<TToolWindow>& meter : std::as_const(FloatingMeterList())) {
        if (meter)
            meter->setVisible(!anyVisible);
    }
}

void InstallMainWorkspaceCommandServices(IMainWorkspaceCommandServices* services)
{
    gCommandServicesInstalled = services;
}

IMainWorkspaceCommandServices& MainWorkspaceCommandServices()
{
    static IMainWorkspaceCommandServices standIn;
    return gCommandServicesInstalled ? *gCommandServicesInstalled : standIn;
}

TSpectrumEditSettings& SpectrumEditSettings()
{
    static TSpectrumEditSettings values;
    return values;
}

void SpectrumEditSettingsChanged()
{
    gSpectrumEditGroup.modified = true;
}

TAudioConnectionsAttention& AudioConnectionsAttention()
{
    static TAudioConnectionsAttention state;
    return state;
}

int InspectorTarget(const QObject* montage)
{
    if (!montage)
        return -1;
    const QVariant value = montage->property(kCommandServicesInspectorTarget);
    return value.isValid() ? value.toInt() : -1;
}

void SetInspectorTarget(QObject* montage, int target)
{
    if (montage)
        montage->setProperty(kCommandServicesInspectorTarget, target);
}

THelpLinkSettings& HelpLinkSettings()
{
    static THelpLinkSettings values{QStringLiteral("https://www.halvorn.net"),
                                    QStringLiteral("https://www.halvorn.net/legal-notices")};
    return values;
}

QString HelpLinkLanguage(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Chinese:
        return QStringLiteral("ZH");
    case QLocale::French:
        return QStringLiteral("FR");
    case QLocale::German:
        return QStringLiteral("DE");
    case QLocale::Italian:
        return QStringLiteral("IT");
    case QLocale::Japanese:
        return QStringLiteral("JP");
    case QLocale::Spanish:
        return QStringLiteral("ES");
    default:
        return QStringLiteral("EN");
    }
}

QString HelpLinkUrl(int linkId)
{
    QString address = HelpLinkSettings().redirectAddress;
    while (address.endsWith(u'/'))
        address.chop(1);
    const QString query = QStringLiteral("/goto/?id=%1&lang=%2&plc=HM");
    return address + query.arg(QString::number(linkId, 10), HelpLinkLanguage(QLocale()));
}

void OpenHelpLink(int linkId)
{
    QDesktopServices::openUrl(QUrl(HelpLinkUrl(linkId)));
}
