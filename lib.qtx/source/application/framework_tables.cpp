#include "lib.qtx/source/application/framework_tables.h"

const TMenuTableRow kFrameworkMenus[] = {
    {TMenuTableRow::MenuBar, "MenuBarLogWindow"},
    {TMenuTableRow::Menu, "MenuFunctions"},
    {TMenuTableRow::Action, "ActShowLogPane"},
    {TMenuTableRow::Action, "ActShowTerminal"},
    {TMenuTableRow::Separator, "-"},
    {TMenuTableRow::Action, "ActClearLog"},
    {TMenuTableRow::Separator, "-"},
    {TMenuTableRow::Action, "ActPauseLog"},
    {TMenuTableRow::Action, "ActCopyLog"},
    {TMenuTableRow::Separator, "-"},
    {TMenuTableRow::Action, "ActShowLogErrors"},
    {TMenuTableRow::Action, "ActShowLogWarnings"},
    {TMenuTableRow::Action, "ActShowLogInfos"},
    {TMenuTableRow::MenuBar, "MenuBarBackgroundTaskWindow"},
    {TMenuTableRow::Menu, "MenuFunctions"},
    {TMenuTableRow::Action, "ActPauseTask"},
    {TMenuTableRow::Action, "ActCancelTask"},
    {TMenuTableRow::Action, "ActPauseAllTasks"},
    {TMenuTableRow::End, nullptr},
};
