#include "lib.qtx/source/document_ui/path_edit_boxes.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_validity.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringListModel>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>

namespace {

QString BoxText(const char* text)
{
    return QCoreApplication::translate("SaveFileAs", text);
}

} // namespace

TFileNameEditBox::TFileNameEditBox(QWidget* parent)
    : QLineEdit(parent)
    , m_names(new QStringListModel(this))
    , m_completer(new QCompleter(m_names, this))
{
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(m_completer);
}

TFileNameEditBox::~TFileNameEditBox() = default;

void TFileNameEditBox::selectAllText(bool giveFocus)
{
    if (giveFocus)
        setFocus();
    selectAll();
}

QStringList TFileNameEditBox::completions() const
{
    return m_names->stringList();
}

void TFileNameEditBox::setCompletions(const QStringList& names)
{
    m_names->setStringList(names);
}

TFolderPathEditBox::TFolderPathEditBox(QWidget* parent)
    : QLineEdit(parent)
{
    m_suggestionsAction = addAction(QApplication::style()->standardIcon(QStyle::SP_DirIcon), TrailingPosition);
    m_suggestionsAction->setObjectName(QStringLiteral("suggestedFolders"));
    m_suggestionsAction->setToolTip(BoxText("Suggested Folders"));
    m_suggestionsAction->setVisible(false);
    connect(m_suggestionsAction, &QAction::triggered, this, &TFolderPathEditBox::_ShowSuggestions);
    connect(this, &QLineEdit::textChanged, this, &TFolderPathEditBox::_FolderChanged);
}

TFolderPathEditBox::~TFolderPathEditBox() = default;

QString TFolderPathEditBox::path() const
{
    return text().trimmed();
}

void TFolderPathEditBox::setPath(const QString& path)
{
    setText(path.isEmpty() ? QString() : TPath::nativeText(path));
}

void TFolderPathEditBox::setSuggestedFolders(const QStringList& folders)
{
    m_suggestedFolders.clear();
    for (const QString& folder : folders) {
        const QString shown = folder.trimmed().isEmpty() ? QString() : TPath::nativeText(TPath(folder).text());
        // Folders differing only in case are different folders here.
        if (!shown.isEmpty() && !m_suggestedFolders.contains(shown))
            m_suggestedFolders.append(shown);
    }
    m_suggestionsAction->setVisible(!m_suggestedFolders.isEmpty());
}

void TFolderPathEditBox::bindFileNameBox(TFileNameEditBox* nameBox, const QString& name)
{
    m_nameBox = nameBox;
    if (!nameBox)
        return;
    const QSignalBlocker blocker(nameBox);
    nameBox->setText(name);
    _FolderChanged();
}

bool TFolderPathEditBox::validateFolder()
{
    const QString folder = TPath(path()).text();
    if (folder.isEmpty() || !IsValidPath(folder, true, false)) {
        ShowWarningMessage(BoxText("Please enter a valid path."), QString(), this);
        setFocus();
        return false;
    }
    if (!IsDirectory(TPath(folder)) && !CreateDirectoryWithMessage(TPath(folder), false)) {
        ShowWarningMessage(BoxText("The path cannot be created. Please enter a valid path."), QString(), this);
        setFocus();
        return false;
    }
    return true;
}

void TFolderPathEditBox::fillSuggestionsMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (const QString& folder : m_suggestedFolders) {
        QAction* action = menu->addAction(folder);
        connect(action, &QAction::triggered, this, [this, folder] { setPath(folder); });
    }
}

void TFolderPathEditBox::_ShowSuggestions()
{
    QMenu menu(this);
    fillSuggestionsMenu(&menu);
    if (!menu.isEmpty())
        menu.exec(mapToGlobal(rect().bottomLeft()));
}

void TFolderPathEditBox::_FolderChanged()
{
    if (!m_nameBox)
        return;
    QStringList names;
    const QString folder = TPath(path()).text();
    if (!folder.isEmpty() && IsDirectory(TPath(folder)))
        names = QDir(TPath(folder).toSystemPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    m_nameBox->setCompletions(names);
}

bool ValidateFileName(const QString& name, QWidget* box)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && IsValidFileName(trimmed, false, true, true))
        return true;
    QString text = BoxText("Please enter a valid file name.");
    if (!trimmed.isEmpty())
        text += u' ' + BoxText("Some invalid characters have been found.");
    ShowWarningMessage(text, QString(), box);
    if (box)
        box->setFocus();
    return false;
}
