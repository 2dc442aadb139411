#include "lib.qtx/source/application/hint_texts.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/application/ui_texts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

const QString kThreeNoBreakSpaces(3, QChar(0x00A0));

QString NativeFolder(const QString& folder)
{
    return TPath::nativeText(TPath(folder).trimTrailingSeparators());
}

// The deepest folder that holds both; false when they share no root.
bool CommonParentPath(const QString& a, const QString& b, QString& common)
{
    QString rootA;
    QString rootB;
    QStringList partsA;
    QStringList partsB;
    TPath::components(a, rootA, partsA);
    TPath::components(b, rootB, partsB);
    if (rootA != rootB)
        return false;
    QStringList shared;
    for (qsizetype i = 0; i < partsA.size() && i < partsB.size() && partsA[i] == partsB[i]; ++i)
        shared.append(partsA[i]);
    if (rootA.isEmpty() && shared.isEmpty())
        return false;
    common = rootA + shared.join(u'\\');
    return true;
}

QStringList FolderParts(const QString& folder)
{
    QString root;
    QStringList parts;
    TPath::components(folder, root, parts);
    return parts;
}

} // namespace

QString KeySequenceText(int mode, const QKeySequence& sequence)
{
    QString text = sequence.toString(QKeySequence::NativeText);
    if (mode == ShortcutTextBold || mode == ShortcutTextEscaped)
        text = HtmlEscape(text, false);
    if (mode == ShortcutTextBold)
        text = HtmlBold(text);
    return text;
}

QString KeySequenceHintText(const QKeySequence& sequence, int mode)
{
    if (sequence.isEmpty())
        return {};
    if (mode == ShortcutTextBold)
        return UiText("Shortcut:") + kThreeNoBreakSpaces + KeySequenceText(ShortcutTextBold, sequence);
    return KeySequenceText(mode, sequence);
}

QString TwoShortcutsHintText(const QKeySequence& first, const QKeySequence& second)
{
    if (first.isEmpty() && second.isEmpty())
        return {};
    if (first.isEmpty())
        return KeySequenceHintText(second, ShortcutTextBold);
    if (second.isEmpty())
        return KeySequenceHintText(first, ShortcutTextBold);
    return UiText("Shortcuts:") + kThreeNoBreakSpaces + u'\n' + KeySequenceText(ShortcutTextBold, first) + u'\n'
        + UiText("or") + u'\n' + KeySequenceText(ShortcutTextBold, second);
}

QString ShortcutHintText(const QAction* action, int mode)
{
    return action ? KeySequenceHintText(action->shortcut(), mode) : QString();
}

QString ActionsShortcutHintText(const QAction* first, const QAction* second)
{
    if (!first && !second)
        return {};
    if (!first)
        return KeySequenceHintText(second->shortcut(), ShortcutTextBold);
    if (!second)
        return KeySequenceHintText(first->shortcut(), ShortcutTextBold);
    return TwoShortcutsHintText(first->shortcut(), second->shortcut());
}

QString WidgetShortcutHintText(const QWidget* widget, int mode)
{
    if (!widget)
        return {};
    const QList<QAction*> actions = widget->actions();
    const QAction* action = actions.size() == 1 ? actions.first() : nullptr;
    if (!action) {
        const QByteArray key = widget->property("_cm_ActionKey").toByteArray();
        const TGuiApplication* application = TheGuiApplication();
        const auto& find = GuiHooks().windowAction;
        if (!key.isEmpty() && application && application->mainWindow() && find)
            action = find(application->mainWindow(), key);
    }
    return ShortcutHintText(action, mode);
}

QString JoinedFileNames(const QStringList& names, unsigned options)
{
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        QString text = name;
        if (!(options & FileListKeepsExtensions)) {
            // Only the name's own extension: a dot in a sub-folder stays.
            const qsizetype dot = text.lastIndexOf(u'.');
            const qsizetype separator = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
            if (dot > separator)
                text.truncate(dot);
        }
        shown.append(HtmlEscape(text, false));
    }
    const QString joined = shown.join(QLatin1String(" | "));
    return (options & FileListBoldNames) ? HtmlBold(joined) : joined;
}

QString FileListText(const QString& folder, const QStringList& names, int layout, unsigned options)
{
    const QString joined = JoinedFileNames(names, options);
    if (folder.isEmpty())
        return joined;
    const QString native = HtmlEscape(NativeFolder(folder), false);
    if (layout == 1) {
        QString part = QLatin1String(" (") + native + u')';
        if (options & FileListEmphasisFolder)
            part = HtmlEmphasis(part);
        return joined + part;
    }
    if (layout == 0) {
        QString part = native;
        if (!part.endsWith(u'/') && !part.endsWith(u'\\'))
            part += NativeSeparatorOf(native);
        if (options & FileListEmphasisFolder)
            part = HtmlEmphasis(part);
        return part + joined;
    }
    return joined;
}

QString FileGroupsText(const QList<TFileGroup>& groups, unsigned options)
{
    if (groups.isEmpty())
        return {};
    if (groups.size() == 1)
        return FileListText(groups.first().folder, groups.first().names, 1, options);
    QString common = TPath(groups.first().folder).trimTrailingSeparators().text();
    bool shared = true;
    for (qsizetype i = 1; i < groups.size() && shared; ++i)
        shared = CommonParentPath(common, TPath(groups[i].folder).text(), common);
    if (!shared) {
        QStringList texts;
        for (const TFileGroup& group : groups)
            texts.append(FileListText(group.folder, group.names, 1, options));
        return texts.join(QLatin1String(" | "));
    }
    const QStringList commonParts = FolderParts(common);
    const QChar separator = NativeSeparatorOf(NativeFolder(common.isEmpty() ? groups.first().folder : common));
    QStringList names;
    for (const TFileGroup& group : groups) {
        const QStringList below = FolderParts(group.folder).mid(commonParts.size());
        const QString prefix = below.isEmpty() ? QString() : below.join(separator) + separator;
        for (const QString& name : group.names)
            names.append(prefix + name);
    }
    return FileListText(common, names, 1, options);
}

QString FilePathsText(const QStringList& paths, unsigned options)
{
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1) {
        const TPath path(paths.first());
        return FileListText(TPath::parentPath(path), {TPath::fileName(path)}, 1, options);
    }
    QList<TFileGroup> groups;
    groups.reserve(paths.size());
    for (const QString& text : paths) {
        const TPath path(text);
        groups.append(TFileGroup{TPath::parentPath(path), {TPath::fileName(path)}});
    }
    return FileGroupsText(groups, options);
}
