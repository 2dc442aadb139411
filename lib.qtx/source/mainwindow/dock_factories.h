#pragma once

// The dock factories: the docking engine builds, restores and changes
// layouts without knowing the program's windows, and asks these five for
// every centre, panel, tab group, splitter and panel frame it needs. The
// main workspace makes its own set once while it is constructed and hands
// it to the window manager; it also tells the engine which dock classes
// its dock site takes and which tool windows exist, and in which order
// they stand in a tab group. Main thread only.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QProxyStyle>

#include <memory>

class ASplitterFactory;
class QWidget;
class TDockSite;
class TPanelFrameFactory;

// ---- The factory interfaces (the splitter and panel-frame factories live
// with their products in docking: ASplitterFactory, TPanelFrameFactory).

class ICenterFactory
{
public:
    virtual ~ICenterFactory();
    // Null when there is no centre.
    virtual ACenter* create() = 0;
};

class IPanelFactory
{
public:
    virtual ~IPanelFactory();
    // Null when the factory knows no such content; notFound, when given,
    // says whether a pending tab should stand for it instead.
    virtual APanel* create(const TContentId& id, bool* notFound) = 0;
};

class ITabGroupFactory
{
public:
    virtual ~ITabGroupFactory();
    // custom: the group's saved options (its tg_customData).
    virtual ATabGroup* create(QWidget* parent, const QByteArray& areaKey, const QByteArray& custom) = 0;
};

// The five factories, each shared by the main workspace and the window
// manager; a factory dies with its last holder.
struct TDockFactories
{
    std::shared_ptr<ASplitterFactory> splitterFactory;
    std::shared_ptr<IPanelFactory> panelFactory;
    std::shared_ptr<ITabGroupFactory> tabGroupFactory;
    std::shared_ptr<TPanelFrameFactory> panelFrameFactory;
    std::shared_ptr<ICenterFactory> centerFactory;
};

// ---- The main workspace's factories

// The one edit area, made on first use.
class TEditAreaFactory : public ICenterFactory
{
public:
    ACenter* create() override;
};

// Document views ("File") are looked up in the edit area, never made here;
// tool windows are the registered live one or a new one for a known key.
class TPanelFactory : public IPanelFactory
{
public:
    APanel* create(const TContentId& id, bool* notFound) override;
};

// File tab groups inside the edit area, plain tool-window groups elsewhere.
class TFileItemTabbedAreaFactory : public ITabGroupFactory
{
public:
    ATabGroup* create(QWidget* parent, const QByteArray& areaKey, const QByteArray& custom) override;
};

// The style of file tab areas: their tabs stand 5 pixels lower and 3
// further right than those of tool-window groups.
class TFileItemTabbedAreaStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Its base is a new application style.
    TFileItemTabbedAreaStyle();
    ~TFileItemTabbedAreaStyle() override;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The one instance of the process, made on the first call; null once
    // static objects are being destroyed.
    static QStyle* shared();
};

// ---- Steps of the main workspace's construction, in this order

// Makes the panel, file-tab, splitter, panel-frame and edit-area factories
// into the record and hands the whole record to the window manager.
void InstallMainDockFactories(TDockFactories& factories);
// The window manager's copy: its panel-frame factory and the dock spaces'
// factory hooks; dropped again when the window manager dies.
void AssignWindowManagerDockFactories(const TDockFactories& factories);
// The dock classes the main window's site accepts.
void RegisterMainDockClasses(TDockSite* site);
// The tool-window contents by key and the order of dock classes in a tab
// group.
void RegisterToolWindowContents();
