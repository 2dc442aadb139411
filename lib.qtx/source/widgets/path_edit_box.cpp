#include "lib.qtx/source/widgets/path_edit_box.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path_validity.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/documents/history/recent_folders.h"
#include "lib.qtx/source/widgets/file_name_edit_box.h"
#include "lib.qtx/source/widgets/folder_completion.h"
#include "lib.qtx/source/widgets/line_edit_menu.h"
#include "lib.qtx/source/widgets/logical_location.h"
#include "platform/files/reveal_in_file_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {

// The popup's commands, kept in the action's data.
enum EPathPopupCommand : int {
    kPathPopupFolder = 1,
    kPathPopupReveal = 2,
    kPathPopupFile = 3,
    kPathPopupOpen = 4,
};

constexpr char kPathPopupCommandProperty[] = "_pathPopupCommand";
constexpr char kPathPopupFileProperty[] = "_cm_FilePath";
// A damaged count stops the reading here.
constexpr qint32 kPathListMaxEntries = 4096;

QString PathBoxText(const char* text)
{
    return QCoreApplication::translate("TPathEditBox", text);
}

TPathEditBox::TMenuRunner& PathBoxMenuRunner()
{
    static TPathEditBox::TMenuRunner runner;
    return runner;
}

TPathEditBox::TCreationHook& PathBoxCreationHook()
{
    static TPathEditBox::TCreationHook hook;
    return hook;
}

TPathEditBox::TTagConverter& PathBoxTagConverter()
{
    static TPathEditBox::TTagConverter converter;
    return converter;
}

bool PathBoxFileExists(const QString& path)
{
    return !path.isEmpty() && PathExists(TPath(path), kPathFile);
}

bool PathBoxFolderExists(const QString& path)
{
    return !path.isEmpty() && IsDirectory(TPath(path));
}

// Paths longer than the limit keep their first and last halves.
QString PathBoxEntryLabel(const QString& nativePath, int limit)
{
    if (nativePath.size() <= limit)
        return nativePath;
    const int half = limit / 2;
    return nativePath.left(half) + QStringLiteral("...") + nativePath.right(half);
}

// "\" and "/" both separate; runs of them become one, except a leading
// double backslash of a network path.
QString PathBoxNormalizedSeparators(const QString& path)
{
    QString text = path;
    text.replace(u'/', u'\\');
    const bool unc = text.startsWith(QStringLiteral("\\\\"));
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && !result.isEmpty() && result.back() == u'\\' && !(unc && i == 1))
            continue;
        result.append(text[i]);
    }
    return result;
}

QString PathBoxWithoutTrailingSeparators(QString path)
{
    // A root alone keeps its separator.
    while (path.size() > 1 && TPath::isSeparator(path.back()) && !(path.size() == 3 && path[1] == u':'))
        path.chop(1);
    return path;
}

QIcon PathBoxIcon(const char* name)
{
    return NamedIcon(QString::fromLatin1(name));
}

} // namespace

// ---- TPathEditBox

TPathEditBox::TPathEditBox(QWidget* parent, int kind)
    : TLineEdit(parent, QColor(), QColor(), false)
    , m_kind(kind)
    , m_followsRecentFolders(kind == kFolderPath)
{
}

TPathEditBox::~TPathEditBox() = default;

void TPathEditBox::SetMenuRunner(TMenuRunner runner)
{
    PathBoxMenuRunner() = std::move(runner);
}

void TPathEditBox::SetCreationHook(TCreationHook hook)
{
    PathBoxCreationHook() = std::move(hook);
}

void TPathEditBox::SetTagConverter(TTagConverter converter)
{
    PathBoxTagConverter() = std::move(converter);
}

TPath TPathEditBox::path() const
{
    const QString trimmed = text().trimmed();
    const TPathLocationRecord record = locationRecord();
    if (!record.key.isEmpty())
        return TPath(record.fullPath);
    return TPath(trimmed);
}

TPath TPathEditBox::fullPath() const
{
    if (const TLineEdit* box = m_fileNameBox.data())
        return TPath(path().text(), box->text().trimmed());
    return path();
}

void TPathEditBox::setNormalizedPath(const QString& path, bool dropFolderTagForFullPath)
{
    QString text = path;
    if (!text.isEmpty()) {
        text = PathBoxNormalizedSeparators(text);
        if (m_trailingSeparator == kRemoveSeparators)
            text = PathBoxWithoutTrailingSeparators(text);
        else if (m_trailingSeparator == kAddSeparator && !TPath::endsWithSeparator(text))
            text += u'\\';
    }
    setText(TPath::nativeText(text), 2, true, dropFolderTagForFullPath);
}

void TPathEditBox::setPath(const QString& path)
{
    clearFolderTag();
    setNormalizedPath(path, false);
}

void TPathEditBox::setNativePathText(const QString& path)
{
    setText(TPath::nativeText(path), 2, true);
}

void TPathEditBox::addPathToHistory(const QString& path)
{
    if (path.isEmpty())
        return;
    const auto same = std::find_if(m_pathHistory.begin(), m_pathHistory.end(), [&](const QString& entry) {
        return entry.compare(path, Qt::CaseInsensitive) == 0;
    });
    if (same != m_pathHistory.end())
        m_pathHistory.erase(same);
    qCInfo(LogPaths) << "TPathEditBox::addPathToHistory: new entry" << path;
    m_pathHistory.prepend(path);
    while (m_pathHistory.size() > kMaxHistory)
        m_pathHistory.removeLast();
    if (m_followsRecentFolders)
        AddRecentFolder(path, true);
}

void TPathEditBox::setOtherPaths(const QList<QString>& paths)
{
    if (paths.isEmpty() && paths.constData() == nullptr)
        return;
    m_otherPaths = paths;
}

void TPathEditBox::setUseShortcuts(bool on)
{
    m_useShortcuts = on;
    if (!on || m_shortcutsMade)
        return;
    m_shortcutsMade = true;
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this), &QShortcut::activated, this,
            &TPathEditBox::_BrowseFolders);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this,
            &TPathEditBox::_BrowseFiles);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, this,
            [this] { _Explore(); });
}

void TPathEditBox::setFileOutputContext(bool on)
{
    m_fileOutputContext = on;
    if (!on && !m_savedWhatsThis.isEmpty() && whatsThis() == m_savedWhatsThis)
        setWhatsThisText(QString());
}

TFileNameEditBox* TPathEditBox::fileNameBox() const
{
    return qobject_cast<TFileNameEditBox*>(m_fileNameBox.data());
}

void TPathEditBox::linkFileNameBox(TFileNameEditBox* fileNameBox, const QString& fileName, TFileSelector* selector,
                                   bool blockSignals)
{
    m_fileOutputContext = true;
    m_fileNameBox = fileNameBox;
    if (fileNameBox) {
        fileNameBox->setPathBox(this);
        const QSignalBlocker blocker(blockSignals ? fileNameBox : nullptr);
        fileNameBox->setText(fileName, 1, true);
    }
    m_fileSelector = selector;
    if (m_kind != kFolderPath || !fileNameBox || m_completer)
        return;
    auto* model = new TFolderContentsModel(this);
    auto* completer = new TFileSystemCompleter(model, this);
    auto* popup = new QListView();
    popup->setUniformItemSizes(true);
    completer->setPopup(popup);
    m_completer = completer;
    fileNameBox->ensurePolished();
    if (QLineEdit* edit = fileNameBox->lineEdit())
        edit->setCompleter(completer);
    connect(fileNameBox, &TFileNameEditBox::signalKeyPressed, model, &TFolderContentsModel::_Update);
    completer->setLineEdit(fileNameBox);
    if (TLineEditButton* button = fileNameBox->fileListButton())
        completer->setFileListButton(button);
    connect(fileNameBox, &TLineEdit::signalRightButtonPressed, fileNameBox, &TFileNameEditBox::showFileList,
            Qt::UniqueConnection);
}

TPathLocationRecord TPathEditBox::locationRecord() const
{
    TPathLocationRecord record;
    const QString trimmed = text().trimmed();
    const TFolderTagInfo tag = FolderTagInfo(this);
    if (tag.isEmpty()) {
        record.fullPath = trimmed;
        return record;
    }
    record.key = tag.key;
    record.relativePath = TPath(trimmed).text();
    QString folder;
    if (m_locations && m_locations->contains(tag.key))
        folder = m_locations->entry(tag.key).folderText;
    if (!folder.isEmpty())
        record.fullPath = TPath(folder, record.relativePath).text();
    return record;
}

void TPathEditBox::showLogicalLocation(const TPathLocationRecord& record)
{
    TLineEditButton* tag = m_locations && !record.key.isEmpty() && m_locations->contains(record.key)
                               ? folderTag(true)
                               : nullptr;
    if (!tag) {
        setPath(record.fullPath);
        return;
    }
    SetFolderTagText(tag, m_locations->entry(record.key).title, record.key);
    tag->show();
    setText(record.relativePath, 2, true);
    layoutButtons();
}

void TPathEditBox::pathPicked() {}

void TPathEditBox::syncRecentFolders()
{
    if (m_followsRecentFolders)
        m_pathHistory = recentFolders();
}

void TPathEditBox::addCurrentTextToHistory()
{
    TLineEdit::addCurrentTextToHistory();
    addPathToHistory(path().text());
}

void TPathEditBox::createInnerWidget()
{
    const bool first = innerWidget() == nullptr;
    TLineEdit::createInnerWidget();
    if (!first)
        return;
    setRightButtonIcon(PathBoxIcon("folder 16"));
    connect(this, &TLineEdit::signalRightButtonPressed, this, &TPathEditBox::_ShowPopup, Qt::UniqueConnection);
    if (const TCreationHook& hook = PathBoxCreationHook())
        hook(this);
    if (QLineEdit* edit = lineEdit()) {
        edit->installEventFilter(this);
        edit->setAcceptDrops(true);
        connect(edit, &QLineEdit::textChanged, this, &TPathEditBox::_OnPathChange, Qt::UniqueConnection);
    }
    syncRecentFolders();
    if (TGuiApplication* application = TheGuiApplication())
        connect(application, &TGuiApplication::signalNewRecentFolder, this, &TPathEditBox::syncRecentFolders,
                Qt::UniqueConnection);
}

void TPathEditBox::writeHistory(TArchiveSerializer& writer, TArchiveKey key)
{
    if (m_followsRecentFolders) {
        TLineEdit::writeHistory(writer, key);
        AddRecentFolder(path().text(), true);
        return;
    }
    addCurrentTextToHistory();
    WritePathList(m_pathHistory, writer, key);
}

bool TPathEditBox::readHistory(TArchiveDeserializer& reader, TArchiveKey key)
{
    if (m_followsRecentFolders)
        return TLineEdit::readHistory(reader, key);
    QList<QString> paths;
    const bool found = ReadPathList(paths, reader, key);
    if (found)
        setPathHistory(paths);
    return found;
}

void TPathEditBox::_OnPathChange(const QString& text)
{
    auto* completer = qobject_cast<TFileSystemCompleter*>(m_completer);
    auto* model = completer ? qobject_cast<TFolderContentsModel*>(completer->model()) : nullptr;
    if (model && m_fileSelector)
        model->setFolder(TPath(text.trimmed()).text(), m_fileSelector->filters);
}

bool TPathEditBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (AcceptUrlDragOver(static_cast<QDropEvent*>(event)))
                return true;
            break;
        case QEvent::Drop:
            if (handleUrlDrop(static_cast<QDropEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return TLineEdit::eventFilter(watched, event);
}

bool AcceptUrlDragOver(QDropEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasUrls())
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

bool TPathEditBox::handleUrlDrop(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return false;
    const QString dropped = TPath(data->urls().constFirst().toLocalFile()).text();
    if (PathBoxFileExists(dropped)) {
        if (m_kind == kFolderPath) {
            setNormalizedPath(TPath::parentPath(dropped).text(), false);
            if (TLineEdit* box = m_fileNameBox.data())
                box->setText(TPath::fileName(dropped), 1, true);
        } else {
            setText(TPath::nativeText(dropped), 2, false);
        }
    } else if (PathBoxFolderExists(dropped) && m_kind == kFolderPath) {
        setNormalizedPath(dropped, false);
    } else {
        setText(TPath::nativeText(PathBoxWithoutTrailingSeparators(PathBoxNormalizedSeparators(dropped))), 2, false);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TPathEditBox::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() == Qt::Key_Down && !(event->modifiers() & blocking)) {
        _ShowPopup(QRect());
        event->accept();
        return;
    }
    TLineEdit::keyPressEvent(event);
}

void TPathEditBox::fillPopupMenu(QMenu* menu)
{
    if (!menu)
        return;
    const auto addCommand = [&](const QString& text, const char* icon, int command, Qt::Key key) {
        QAction* action = menu->addAction(PathBoxIcon(icon), text);
        action->setProperty(kPathPopupCommandProperty, command);
        if (m_useShortcuts && key != Qt::Key_unknown)
            action->setShortcut(QKeySequence(Qt::CTRL | key));
        return action;
    };
    if (m_kind == kFolderPath)
        addCommand(m_fileOutputContext ? PathBoxText("Select Destination Folder...") : PathBoxText("Select Folder..."),
                   "file_browser 16", kPathPopupFolder, Qt::Key_D);
    QAction* reveal = addCommand(PathBoxText("Reveal in $Explorer$"), "explore 16", kPathPopupReveal, Qt::Key_E);
    reveal->setEnabled(!(m_kind == kFolderPath ? path() : fullPath()).isEmpty());
    const TLineEdit* nameBox = m_fileNameBox.data();
    if (m_kind != kFolderPath || (m_fileSelector && nameBox && nameBox->isEnabled()))
        addCommand(PathBoxText("Select File Using Standard Selector..."), "open 16", kPathPopupFile, Qt::Key_F);
    if (m_showOpenCommand)
        addCommand(PathBoxText("Open with Standard Application"), "view 16", kPathPopupOpen, Qt::Key_unknown);
    for (QAction* action : m_extraActions)
        menu->addAction(action);
    if (menu->actions().isEmpty() || !menu->actions().constLast()->isSeparator())
        menu->addSeparator();

    const auto addEntry = [&](const QString& label, const QString& nativePath) {
        QAction* action = menu->addAction(m_entryIcon, label);
        action->setProperty(kPathPopupFileProperty, nativePath);
    };
    if (m_showHistory) {
        for (const QString& entry : m_pathHistory) {
            const QString native = TPath::nativeText(entry);
            addEntry(PathBoxEntryLabel(native, kMaxEntryLength), native);
        }
    }
    QList<QString> others;
    for (const QString& entry : m_otherPaths) {
        const auto same = [&](const QString& known) { return known.compare(entry, Qt::CaseInsensitive) == 0; };
        // Empty and repeated entries would only be noise.
        if (entry.trimmed().isEmpty() || std::any_of(others.cbegin(), others.cend(), same))
            continue;
        if (m_showHistory && std::any_of(m_pathHistory.cbegin(), m_pathHistory.cend(), same))
            continue;
        others.append(entry);
    }
    if (!others.isEmpty()) {
        menu->addSeparator();
        for (const QString& entry : others) {
            const QString native = TPath::nativeText(TPath(entry).text());
            addEntry(m_kind == kFilePath ? PathBoxEntryLabel(native, 60) : native, native);
        }
    }
}

void TPathEditBox::_ShowPopup(const QRect& rectButtonGlobal)
{
    QMenu menu(this);
    fillPopupMenu(&menu);
    const QPoint position = GetPopupMenuPosition(this, rectButtonGlobal, &menu, Qt::AlignRight, false);
    QAction* chosen = PathBoxMenuRunner() ? PathBoxMenuRunner()(&menu, position) : menu.exec(position);
    qCInfo(LogFlow) << "TPathEditBox::_ShowPopup" << (chosen ? chosen->text() : QString());
    runChosenEntry(chosen);
}

void TPathEditBox::runChosenEntry(QAction* chosen)
{
    if (!chosen)
        return;
    switch (chosen->property(kPathPopupCommandProperty).toInt()) {
    case kPathPopupFolder:
        _BrowseFolders();
        return;
    case kPathPopupFile:
        _BrowseFiles();
        return;
    case kPathPopupReveal:
        _Explore();
        return;
    case kPathPopupOpen:
        if (PathBoxFileExists(fullPath().text()))
            QDesktopServices::openUrl(TPath::toUrl(fullPath().text()));
        return;
    default:
        break;
    }
    const QString picked = chosen->property(kPathPopupFileProperty).toString();
    if (picked.isEmpty())
        return;
    if (m_kind == kFolderPath) {
        setNormalizedPath(picked, true);
        pathPicked();
    } else {
        setText(picked, 2, true);
    }
}

void TPathEditBox::_BrowseFolders()
{
    if (!isEnabled() || !isVisible())
        return;
    const TPath chosen = LetUserSelectFolder(this, path());
    if (chosen.isEmpty())
        return;
    setNormalizedPath(chosen.text(), false);
    if (m_fileSelector)
        m_fileSelector->initialFolder = chosen.text();
}

void TPathEditBox::_BrowseFiles()
{
    if (!isEnabled() || !isVisible() || !m_fileSelector)
        return;
    TFileSelector& selector = *m_fileSelector;
    if (m_kind == kFolderPath) {
        if (!m_fileNameBox)
            return;
        selector.proposedPath = fullPath().text();
        selector.initialFolder = path().text();
    } else {
        selector.proposedPath = fullPath().text();
        if (!selector.proposedPath.isEmpty())
            selector.initialFolder = TPath::parentPath(selector.proposedPath).text();
    }
    if (!selector.Select() || selector.chosenPaths.isEmpty())
        return;
    const QString first = selector.chosenPaths.constFirst();
    if (m_kind == kFolderPath) {
        setNormalizedPath(selector.chosenFolder, false);
        if (TLineEdit* box = m_fileNameBox.data())
            box->setText(TPath::fileName(first, !m_stripSuffix), 1, true);
    } else {
        if (m_chosenFilterOut)
            *m_chosenFilterOut = selector.chosenFilter;
        setText(TPath::nativeText(first), 2, false);
    }
    emit signalFileSelectorSelection();
}

void TPathEditBox::_Explore()
{
    if (!isEnabled() || !isVisible())
        return;
    const QString folder = path().text();
    if (PathBoxFolderExists(folder)) {
        RevealInFileManager(folder);
        return;
    }
    ShowWarningMessage(IsValidPath(folder, true, false) ? PathBoxText("This folder path does not yet exist.")
                                                        : PathBoxText("Please enter a valid folder path."),
                       QString(), this);
    setFocus();
}

// ---- TFilePathEditBox

TFilePathEditBox::TFilePathEditBox(QWidget* parent)
    : TPathEditBox(parent, kFilePath)
{
}

TFilePathEditBox::~TFilePathEditBox() = default;

void TFilePathEditBox::_Explore()
{
    if (!isEnabled() || !isVisible())
        return;
    const QString file = fullPath().text();
    if (PathBoxFileExists(file)) {
        RevealInFileManager(file);
        return;
    }
    const QString folder = file.isEmpty() ? QString() : TPath::parentPath(file).text();
    if (PathBoxFolderExists(folder)) {
        RevealInFileManager(folder);
        return;
    }
    ShowWarningMessage(PathBoxText("Please enter a valid path."), QString(), this);
    setFocus();
}

void TFilePathEditBox::_SelectOpenOrLruDoc()
{
    if (const auto* action = qobject_cast<const QAction*>(sender()))
        setNativePathText(TPath(action->data().toString()).text());
}

// ---- TFolderPathEditBox

TFolderPathEditBox::TFolderPathEditBox(QWidget* parent)
    : TPathEditBox(parent, kFolderPath)
{
    const QString text = PathBoxText("Here you can edit the destination folder path. If you type a non-existing "
                                     "folder path, $APP_NAME$ will create it automatically.");
    setSavedWhatsThis(text);
    setWhatsThisText(text);
}

TFolderPathEditBox::~TFolderPathEditBox() = default;

QString TFolderPathEditBox::clearFolderTag()
{
    QString converted;
    if (!FolderTagInfo(this).isEmpty()) {
        const TPathLocationRecord record = locationRecord();
        if (TLogicalLocationTable* table = logicalLocationTable())
            table->entry(record.key).optionalText = record.relativePath;
        if (const TTagConverter& converter = PathBoxTagConverter())
            converted = converter(record);
    }
    TLineEdit::clearFolderTag();
    return converted;
}

void TFolderPathEditBox::pathPicked()
{
    TFileNameEditBox* box = fileNameBox();
    if (box && box->text().isEmpty())
        box->setFocus();
}

// ---- free functions

bool CheckFolderPathOrCreate(TPathEditBox* box)
{
    if (!box)
        return false;
    const QString folder = box->path().text();
    const bool valid = !folder.isEmpty() && IsValidPath(folder, true, false);
    if (valid && (IsDirectory(TPath(folder)) || CreateDirectoryWithMessage(TPath(folder), false)))
        return true;
    ShowWarningMessage(valid ? PathBoxText("The path cannot be created. Please enter a valid path.")
                             : PathBoxText("Please enter a valid path."),
                       QString(), box);
    box->setFocus();
    return false;
}

void WritePathList(const QList<QString>& paths, TArchiveSerializer& writer, TArchiveKey key)
{
    const TArchiveWriteSection section(writer, key);
    writer.writeInt(qint32(paths.size()), TArchiveKey("cnt"));
    for (qint32 i = 0; i < qint32(paths.size()); ++i)
        writer.writeString(paths[i], TArchiveKey("itm", i));
}

bool ReadPathList(QList<QString>& paths, TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    paths.clear();
    const bool older = !reader.hasKey(TArchiveKey("cnt")) && reader.hasKey(TArchiveKey("Siz"));
    const qint32 count =
        std::clamp(reader.readInt(0, TArchiveKey(older ? "Siz" : "cnt")), qint32(0), kPathListMaxEntries);
    for (qint32 i = 0; i < count; ++i) {
        const QString entry = reader.readString(QString(), TArchiveKey(older ? "E" : "itm", i));
        if (!entry.isEmpty())
            paths.append(entry);
    }
    return true;
}
