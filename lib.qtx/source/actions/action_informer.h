#pragma once

// What only the application knows about commands (which contexts can run
// now, the names of categories and exclusive groups, the shortcut scope of a
// context) is asked of one informer. The application object installs its
// own; without one, the base rules below answer and every context counts as
// available. Main thread only.

#include "lib.qtx/source/actions/action.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>

class TActionRegistry;

class TActionInformer
{
public:
    virtual ~TActionInformer();

    virtual bool isContextAvailable(uint32_t context) const = 0;
    // For context 0x10000, the display name (and icon) of the "Script"
    // document type; empty otherwise.
    virtual QString contextTitle(uint32_t context, QIcon* icon) const;
    virtual QString exclusiveGroupTitle(const QByteArray& group, const char** iconName) const = 0;
    // ["Script"] for context 0x10000.
    virtual QList<TActionKey> contextDocumentTypes(uint32_t context) const;
    virtual bool categoryName(uint32_t category, int number, QByteArray& name) const = 0;
    virtual QString categoryTitle(uint32_t category, int number) const = 0;
    virtual Qt::ShortcutContext shortcutContext(uint32_t context) const = 0;
    virtual int commandBarStyle(uint32_t category, int number, const QByteArray& name, bool* flag) const = 0;
    // The text of a custom action: its parameter alone, or (long) the
    // command's text followed by the parameter in parentheses.
    virtual QString customActionText(const TActionKey& key, const TAction::TGerm* germ, bool longText,
                                     const TActionRegistry* registry) const;
    virtual QString customActionHelpText(const TActionKey& key, const TAction::TGerm* germ, bool fallback) const;
    // Applied to the texts of commands with InformerTextHook; unchanged.
    virtual QString textHook(const QString& text, const TAction::TGerm* germ, const TActionRegistry* registry) const;
    // Quit, about and preferences roles of three commands; none otherwise.
    virtual QAction::MenuRole menuRole(const TActionKey& key) const;
    // "ActWhatsThis" follows the application's What's This mode.
    virtual void actionCreated(TActionRegistry* registry, QAction* action);
};

// Categories 0 to 20: names ("General", "Custom#" + number, ...) and
// translated titles. Other ids leave the name as it is (true when it is not
// empty) and give an empty title.
bool BaseCategoryName(uint32_t category, int number, QByteArray& name);
QString BaseCategoryTitle(uint32_t category, int number);
// Application-wide for context 0x100 exactly, window-wide otherwise.
Qt::ShortcutContext DefaultShortcutContext(uint32_t context);
// 1 for the log and task categories, 2 for tool windows, 4 otherwise.
int BaseCommandBarStyle(uint32_t category);

// The informer in use: the installed one, else the base rules.
TActionInformer& ActionInformer();
// The application installs its informer (and removes it with null); it
// keeps ownership.
void SetActionInformer(TActionInformer* informer);
