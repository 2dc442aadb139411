#pragma once

// Fixed style answers and a plain ribbon panel for the ribbon tests.

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"

#include <QtCore/QRect>

// Installs fixed ribbon metrics for the life of the object and removes them
// afterwards.
class TFixedRibbonStyle
{
public:
    static constexpr int kContentHeight = 66;
    static constexpr int kFoldedWidth = 48;

    explicit TFixedRibbonStyle(QRect screen = QRect())
    {
        TRibbonHooks& hooks = RibbonHooks();
        saved = hooks;
        hooks.panelContentHeight = [](const QWidget*) { return kContentHeight; };
        hooks.foldedButtonWidth = [](const QStyleOptionToolButton&, const QWidget*) { return kFoldedWidth; };
        if (screen.isValid())
            hooks.screenAvailableGeometry = [screen](const QWidget*) { return screen; };
    }
    ~TFixedRibbonStyle() { RibbonHooks() = saved; }

private:
    TRibbonHooks saved;
};

// The content height of a panel under the fixed style.
inline constexpr int kContentH = TFixedRibbonStyle::kContentHeight;

class TTestRibbonPanel : public ARibbonPanel
{
    Q_OBJECT

public:
    explicit TTestRibbonPanel(int kind = ColumnFlow, QWidget* parent = nullptr) : ARibbonPanel(parent), kind(kind) {}

    int panelKind() const override { return kind; }
    bool isFolded() const override { return folded; }
    QString title() const override { return titleText; }
    int titleWidth() const override { return titleRowWidth; }
    QList<int> requiredWidths() const override { return required; }
    void _ChildComboCurrentIndexChange(int index) override { lastComboIndex = index; }
    QSize sizeHint() const override { return fixedHint.isValid() ? fixedHint : ARibbonPanel::sizeHint(); }

    int kind;
    bool folded = false;
    QString titleText = QStringLiteral("Panel");
    int titleRowWidth = 0;
    QList<int> required;
    int lastComboIndex = -1;
    QSize fixedHint;
};
