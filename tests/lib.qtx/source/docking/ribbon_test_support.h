#pragma once

// Ribbon panels with the widths a test chooses: fixed ribbon metrics, a
// folded-button width per panel title, and a panel layout whose candidate
// widths are given.

#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_layouts.h"
#include "lib.qtx/source/docking/ribbon_panel.h"

#include <QtCore/QHash>
#include <QtWidgets/QStyleOptionToolButton>

// Installs the metrics for the life of the object. A folded button is as
// wide as foldedWidths says for its text (the panel's title), else 60.
class TRibbonTestMetrics
{
public:
    TRibbonTestMetrics()
    {
        saved = RibbonHooks();
        RibbonHooks().panelContentHeight = [](const QWidget*) { return 66; };
        RibbonHooks().foldedButtonWidth = [this](const QStyleOptionToolButton& option, const QWidget*) {
            return foldedWidths.value(option.text, 60);
        };
    }
    ~TRibbonTestMetrics() { RibbonHooks() = saved; }
    TRibbonTestMetrics(const TRibbonTestMetrics&) = delete;
    TRibbonTestMetrics& operator=(const TRibbonTestMetrics&) = delete;

    QHash<QString, int> foldedWidths;

private:
    TRibbonHooks saved;
};

// A column flow whose candidate widths are fixed: they stand for what a
// panel of galleries would offer.
class TRibbonFixedWidthsLayout : public TColumnFlowLayout
{
public:
    TRibbonFixedWidthsLayout(QWidget* panel, QList<int> widths) : TColumnFlowLayout(panel), widths(std::move(widths)) {}

    QList<int> candidateWidths(int, int) override { return widths; }

    QList<int> widths;
};

// A panel whose layout offers the given widths.
inline TRibbonPanel* MakeRibbonTestPanel(const QString& title, const QList<int>& widths, QWidget* parent = nullptr)
{
    auto* panel = new TRibbonPanel(parent, title, ARibbonPanel::ColumnFlow);
    delete panel->layout();
    new TRibbonFixedWidthsLayout(panel, widths);
    return panel;
}

// A ribbon without document types, for panels and sections that need one.
class TRibbonTestRibbon : public TRibbon
{
public:
    using TRibbon::TRibbon;
    QList<QByteArray> rb_sectionKeys(QObject*) const override { return {}; }
};
