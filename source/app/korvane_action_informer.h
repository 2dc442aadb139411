#pragma once

// TKorvaneActionInformer: what the program tells the generic action
// framework about its commands: the action contexts (titles, document types,
// whether they are active now), the shortcut scope of a context, the
// command-bar types (keys, titles, attributes), the exclusive groups with
// their icons and the titles of commands that carry a parameter. The
// application object installs it at construction. Main thread only.

#include "lib.qtx/source/actions/action_informer.h"

#include <QtCore/QByteArray>

class QAction;
class TActionRegistry;

class TKorvaneActionInformer : public TActionInformer
{
public:
    ~TKorvaneActionInformer() override;

    // Active is decided on the context number without its low 8 bits.
    bool isContextAvailable(uint32_t context) const override;
    QString contextTitle(uint32_t context, QIcon* icon) const override;
    QString exclusiveGroupTitle(const QByteArray& group, const char** iconName) const override;
    QList<TActionKey> contextDocumentTypes(uint32_t context) const override;
    // The command-bar types from 1000; the framework's for the others.
    bool categoryName(uint32_t category, int number, QByteArray& name) const override;
    QString categoryTitle(uint32_t category, int number) const override;
    Qt::ShortcutContext shortcutContext(uint32_t context) const override;
    int commandBarStyle(uint32_t category, int number, const QByteArray& name, bool* flag) const override;
    // Commands of the numeric-pad family put the parameter in place of "%1"
    // of their title; "ActMsInsertPlugin" shows the plug-in's name in
    // parentheses ("?" for a key the plug-in registry lacks).
    QString customActionText(const TActionKey& key, const TAction::TGerm* germ, bool longText,
                             const TActionRegistry* registry) const override;
};

// The main window's action of that key; null without one.
QAction* FindMainWorkspaceAction(const QByteArray& key);

// The commands the main window creates when it is built, in order; a null
// text ends the table.
struct TActionKeyText
{
    const char* text;
    int length;
};
extern const TActionKeyText kMainWorkspaceActionKeys[];
// Creates them through the registry's create-by-key.
void CreateMainWorkspaceActions(TActionRegistry* registry);
