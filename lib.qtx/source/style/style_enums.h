#pragma once

// The program's own values of Qt's style enumerations, passed to the
// application style by the ribbon, backstage, docking and menu widgets.
// They count from Qt's common custom base; the numbers are fixed because other styles stacked on top of
// the application style answer them too.

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

// Pixel metrics.
inline constexpr QStyle::PixelMetric PM_RibbonFoldedPanelWidth = QStyle::PixelMetric(0xf0000001);
inline constexpr QStyle::PixelMetric PM_RibbonPanelContentHeight = QStyle::PixelMetric(0xf0000002);
inline constexpr QStyle::PixelMetric PM_RibbonPanelCaptionHeight = QStyle::PixelMetric(0xf0000003);
inline constexpr QStyle::PixelMetric PM_RibbonTabBarHeight = QStyle::PixelMetric(0xf0000004);
inline constexpr QStyle::PixelMetric PM_MinimumControlHeight = QStyle::PixelMetric(0xf0000005);
inline constexpr QStyle::PixelMetric PM_CaptionMenuBarItemExtraWidth = QStyle::PixelMetric(0xf0000006);
inline constexpr QStyle::PixelMetric PM_TabWidgetPaneTopOffset = QStyle::PixelMetric(0xf0000007);
inline constexpr QStyle::PixelMetric PM_TabWidgetTabBarLeftOffset = QStyle::PixelMetric(0xf0000008);
inline constexpr QStyle::PixelMetric PM_TabIconExtraSpace = QStyle::PixelMetric(0xf0000009);
inline constexpr QStyle::PixelMetric PM_FileGroupTabOverlap = QStyle::PixelMetric(0xf000000a);
inline constexpr QStyle::PixelMetric PM_TabBarButtonTopInset = QStyle::PixelMetric(0xf000000b);
inline constexpr QStyle::PixelMetric PM_TabBarButtonBottomInset = QStyle::PixelMetric(0xf000000c);
inline constexpr QStyle::PixelMetric PM_SliderTickLength = QStyle::PixelMetric(0xf000000d);

// The primitive values (from 0x0f000001) are declared with the primitive
// drawing, in modern_style_primitives.h.

// Control elements.
inline constexpr QStyle::ControlElement CE_RibbonTabLabel = QStyle::ControlElement(0xf0000001);
inline constexpr QStyle::ControlElement CE_RibbonMainButtonLabel = QStyle::ControlElement(0xf0000002);
inline constexpr QStyle::ControlElement CE_RibbonBar = QStyle::ControlElement(0xf0000003);
inline constexpr QStyle::ControlElement CE_RibbonPanelBackground = QStyle::ControlElement(0xf0000004);
inline constexpr QStyle::ControlElement CE_RibbonPanelCaption = QStyle::ControlElement(0xf0000005);
inline constexpr QStyle::ControlElement CE_RibbonFoldedPanelButton = QStyle::ControlElement(0xf0000006);
inline constexpr QStyle::ControlElement CE_CompositeMenuGrip = QStyle::ControlElement(0xf0000007);
inline constexpr QStyle::ControlElement CE_MenuBarItemPanel = QStyle::ControlElement(0xf0000008);
inline constexpr QStyle::ControlElement CE_MenuBarItemLabel = QStyle::ControlElement(0xf0000009);

// Sub-elements.
inline constexpr QStyle::SubElement SE_TabBarTabIcon = QStyle::SubElement(0xf0000001);

// Style option types.
inline constexpr int SO_BackstagePanel = 0xf01;
inline constexpr int SO_RibbonPanel = 0xf02;
inline constexpr int SO_DockTitle = 0xf03;
inline constexpr int SO_IconButton = 0xf05;
inline constexpr int SO_RibbonContextHeaders = 0x0f000002; // a complex option type
