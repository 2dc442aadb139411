#pragma once

// The name and folder boxes of the save dialogs at their least: line edits
// that know their path, offer suggested folders in a pop-up menu, check what
// was typed, and complete file names from the files of the chosen folder.
// The widgets library grows them into the program's full text fields.
// Main thread only.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QLineEdit>

class QAction;
class QCompleter;
class QMenu;
class QStringListModel;
class TFolderPathEditBox;

class TFileNameEditBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TFileNameEditBox(QWidget* parent = nullptr);
    ~TFileNameEditBox() override;

    // Selects the whole text, giving the box the focus first when asked.
    void selectAllText(bool giveFocus);
    // The file names of the folder that the completer offers.
    QStringList completions() const;

private:
    friend class TFolderPathEditBox;
    void setCompletions(const QStringList& names);

    QStringListModel* m_names = nullptr;
    QCompleter* m_completer = nullptr;
};

class TFolderPathEditBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TFolderPathEditBox(QWidget* parent = nullptr);
    ~TFolderPathEditBox() override;

    // The trimmed text.
    QString path() const;
    void setPath(const QString& path);
    // The folders offered in the pop-up menu; duplicates and empty entries go.
    void setSuggestedFolders(const QStringList& folders);
    const QStringList& suggestedFolders() const { return m_suggestedFolders; }
    // The name box shows the name and completes names from this box's folder
    // as long as both live.
    void bindFileNameBox(TFileNameEditBox* nameBox, const QString& name);
    // A folder that is not a valid path is refused, a missing one is made;
    // on failure a warning, the focus, and false.
    bool validateFolder();
    // One entry a suggested folder; choosing one sets the path. Nothing is
    // added without suggestions.
    void fillSuggestionsMenu(QMenu* menu);

private slots:
    void _ShowSuggestions();
    void _FolderChanged();

private:
    QStringList m_suggestedFolders;
    QAction* m_suggestionsAction = nullptr;
    QPointer<TFileNameEditBox> m_nameBox;
};

// The trimmed name must be a valid file name; otherwise a warning, the
// focus to the box, and false.
bool ValidateFileName(const QString& name, QWidget* box);
