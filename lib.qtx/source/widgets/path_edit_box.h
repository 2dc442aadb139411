#pragma once

// TPathEditBox: the TLineEdit in which a file or folder path is typed or
// picked. It keeps a path history (newest first, at most 25), normalises what
// is typed or dropped, opens a popup of browse commands and remembered paths
// from its folder button or the Down key, can show a logical location (a
// folder tag) in front of the path, and pairs with a TFileNameEditBox and a
// TFileSelector into the folder and name fields of output dialogs.
// TFilePathEditBox holds a file path, TFolderPathEditBox a folder path; the
// folder box's history mirrors the program's recent folders. Main thread only.

#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/widgets/folder_completion.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <functional>

class QAction;
class QCompleter;
class QMenu;
class TFileNameEditBox;
class TLogicalLocationTable;

// A path given relative to a logical location, as a folder box shows it.
struct TPathLocationRecord
{
    // Empty without a folder tag.
    QByteArray key;
    QString relativePath;
    QString fullPath;
};

class TPathEditBox : public TLineEdit, public IFolderContentsOwner
{
    Q_OBJECT
    Q_PROPERTY(bool m_useShortcuts READ useShortcuts WRITE setUseShortcuts)
    Q_PROPERTY(bool m_fileOutputContext READ fileOutputContext WRITE setFileOutputContext)
    Q_PROPERTY(bool m_showOpenCommand MEMBER m_showOpenCommand)

public:
    enum EKind : int {
        kFilePath = 0,
        kFolderPath = 1,
    };
    enum ETrailingSeparator : int {
        kLeaveSeparator = 0,
        kAddSeparator = 1,
        kRemoveSeparators = 2,
    };
    // Entry paths of the popup longer than this show their two ends.
    static constexpr int kMaxEntryLength = 80;

    // Runs an open popup and answers the chosen entry; tests install their own.
    using TMenuRunner = std::function<QAction*(QMenu* menu, const QPoint& position)>;
    // Called with every box that creates its inner widget.
    using TCreationHook = std::function<void(TPathEditBox* box)>;
    // The text a folder box keeps for a location record when its tag goes.
    using TTagConverter = std::function<QString(const TPathLocationRecord& record)>;

    TPathEditBox(QWidget* parent, int kind);
    ~TPathEditBox() override;

    int kind() const { return m_kind; }
    int trailingSeparatorPolicy() const { return m_trailingSeparator; }
    void setTrailingSeparatorPolicy(int policy) { m_trailingSeparator = policy; }

    // The trimmed text; with a folder tag, joined to the tag's folder.
    TPath path() const;
    // With a linked file-name box, the path joined with that box's text.
    TPath fullPath() const;
    // Separators normalised and the trailing-separator policy applied; then
    // the text in native separators, cursor at the end.
    void setNormalizedPath(const QString& path, bool dropFolderTagForFullPath);
    void setPath(const QString& path);
    void setNativePathText(const QString& path);

    // An empty path is ignored; a path equal to one of the history ignoring
    // case replaces it.
    void addPathToHistory(const QString& path);
    const QList<QString>& pathHistory() const { return m_pathHistory; }
    void setPathHistory(const QList<QString>& history) { m_pathHistory = history.mid(0, kMaxHistory); }
    // A null list is ignored.
    void setOtherPaths(const QList<QString>& paths);
    const QList<QString>& otherPaths() const { return m_otherPaths; }
    void addExtraAction(QAction* action) { m_extraActions.append(action); }
    void setEntryIcon(const QIcon& icon) { m_entryIcon = icon; }
    void setShowHistory(bool on) { m_showHistory = on; }
    void setStripSuffix(bool on) { m_stripSuffix = on; }
    // _BrowseFiles of the file kind writes the chosen filter index there.
    void setChosenFilterOut(int* out) { m_chosenFilterOut = out; }

    bool useShortcuts() const { return m_useShortcuts; }
    // Turning the shortcuts on creates Ctrl+D, Ctrl+F and Ctrl+E; turning
    // them off leaves them.
    void setUseShortcuts(bool on);
    bool fileOutputContext() const { return m_fileOutputContext; }
    // Off clears a What's This text that is still the folder box's own.
    void setFileOutputContext(bool on);

    // Pairs the box with a name box (which gets the name) and a selector; a
    // folder box then completes the name box from its folder's files.
    void linkFileNameBox(TFileNameEditBox* fileNameBox, const QString& fileName, TFileSelector* selector,
                         bool blockSignals);
    TFileNameEditBox* fileNameBox() const;
    TFileSelector* fileSelector() const { return m_fileSelector; }
    QCompleter* folderCompleter() const { return m_completer; }
    QString folderContentsPath() const override { return path().text(); }
    const TFileSelector* folderContentsSelector() const override { return m_fileSelector.data(); }

    // The logical locations this box can show; not owned, may be null.
    void setLogicalLocationTable(TLogicalLocationTable* table) { m_locations = table; }
    TLogicalLocationTable* logicalLocationTable() const { return m_locations; }
    static void SetCreationHook(TCreationHook hook);
    static void SetTagConverter(TTagConverter converter);
    TPathLocationRecord locationRecord() const;
    // A known key with a folder tag shows the tag and the relative path;
    // anything else the full path.
    void showLogicalLocation(const TPathLocationRecord& record);

    // Builds the popup's entries into menu (for tests and _ShowPopup).
    void fillPopupMenu(QMenu* menu);
    static void SetMenuRunner(TMenuRunner runner);

    // ---- virtual operations, after those of TLineEdit
    virtual void pathPicked();

    void addCurrentTextToHistory() override;
    void createInnerWidget() override;
    void writeHistory(TArchiveSerializer& writer, TArchiveKey key) override;
    bool readHistory(TArchiveDeserializer& reader, TArchiveKey key) override;

signals:
    void signalFileSelectorSelection();

public slots:
    void _BrowseFiles();
    void _BrowseFolders();
    void _OnPathChange(const QString& text);
    virtual void _Explore();
    void _ShowPopup(const QRect& rectButtonGlobal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Kind 1: the history becomes the program's recent folders.
    void syncRecentFolders();
    bool followsRecentFolders() const { return m_followsRecentFolders; }
    void setSavedWhatsThis(const QString& text) { m_savedWhatsThis = text; }

private:
    bool handleUrlDrop(QDropEvent* event);
    void runChosenEntry(QAction* chosen);

    int m_kind;
    int m_trailingSeparator = kRemoveSeparators;
    QCompleter* m_completer = nullptr;
    QList<QString> m_pathHistory;
    QList<QString> m_otherPaths;
    QList<QAction*> m_extraActions;
    QPointer<TLineEdit> m_fileNameBox;
    QPointer<TFileSelector> m_fileSelector;
    QIcon m_entryIcon;
    QString m_savedWhatsThis;
    TLogicalLocationTable* m_locations = nullptr;
    int* m_chosenFilterOut = nullptr;
    bool m_showHistory = true;
    bool m_followsRecentFolders = false;
    bool m_useShortcuts = false;
    bool m_fileOutputContext = true;
    bool m_showOpenCommand = false;
    bool m_stripSuffix = false;
    bool m_shortcutsMade = false;
};

class TFilePathEditBox : public TPathEditBox
{
    Q_OBJECT

public:
    explicit TFilePathEditBox(QWidget* parent = nullptr);
    ~TFilePathEditBox() override;

public slots:
    void _Explore() override;
    void _SelectOpenOrLruDoc();
};

class TFolderPathEditBox : public TPathEditBox
{
    Q_OBJECT

public:
    explicit TFolderPathEditBox(QWidget* parent = nullptr);
    ~TFolderPathEditBox() override;

    QString clearFolderTag() override;
    void pathPicked() override;
};

// The box's path must be valid and exist or be made; otherwise a warning,
// the focus to the box, and false.
[[nodiscard]] bool CheckFolderPathOrCreate(TPathEditBox* box);

// A path list in a section under the key: "cnt", then "itm" i. Older files
// hold "Siz" and "E" i; reading takes both. Whether the section existed.
// A drag over a path or name box that carries files is taken as a copy.
bool AcceptUrlDragOver(QDropEvent* event);

void WritePathList(const QList<QString>& paths, TArchiveSerializer& writer, TArchiveKey key);
bool ReadPathList(QList<QString>& paths, TArchiveDeserializer& reader, TArchiveKey key);
