#include "lib.qtx/source/widgets/file_name_edit_box.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/paths/path_validity.h"
#include "foundation/paths/suffix_filter.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/widgets/folder_completion.h"
#include "lib.qtx/source/widgets/line_edit_menu.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace {

QString FileNameBoxText(const char* text)
{
    return QCoreApplication::translate("TFileNameEditBox", text);
}

TFileNameEditBox::TMenuRunner& FileNameBoxMenuRunner()
{
    static TFileNameEditBox::TMenuRunner runner;
    return runner;
}

// The icon as an inline image of rich text.
QString FileNameBoxIconHtml(const QIcon& icon)
{
    if (icon.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(16, 16).save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(bytes.toBase64()));
}

} // namespace

// ---- TFileNameEditBox

TFileNameEditBox::TFileNameEditBox(QWidget* parent)
    : TLineEdit(parent, QColor(), QColor(), false)
{
    const QString button =
        QChar(0x00A0) + FileNameBoxIconHtml(NamedIcon(QStringLiteral("multiple_files 16"))) + QChar(0x00A0);
    setWhatsThisText(
        FileNameBoxText("The name of the file to write, without the path. $APP_NAME$ will add a file extension if it "
                        "is missing.\n\nWhen typing, all files in the selected folder that start with the <b>same "
                        "letters</b> are displayed in a pop-up window.\n\nIt is also possible to display all files in "
                        "the selected folder by pressing %1.")
            .arg(button));
}

TFileNameEditBox::~TFileNameEditBox() = default;

void TFileNameEditBox::SetMenuRunner(TMenuRunner runner)
{
    FileNameBoxMenuRunner() = std::move(runner);
}

TPathEditBox* TFileNameEditBox::pathBox() const
{
    return m_pathBox.data();
}

void TFileNameEditBox::setPathBox(TPathEditBox* box)
{
    m_pathBox = box;
}

void TFileNameEditBox::createInnerWidget()
{
    const bool first = innerWidget() == nullptr;
    TLineEdit::createInnerWidget();
    if (!first)
        return;
    if (QLineEdit* edit = lineEdit()) {
        edit->setValidator(new TFileNameValidator(edit));
        connect(edit, &QLineEdit::textChanged, this, &TFileNameEditBox::_TextChanged, Qt::UniqueConnection);
        edit->installEventFilter(this);
    }
    setEraseButton(true);
    setDropDownButton(true);
    if (m_showFileListButton)
        m_fileListButton = setRightButtonIcon(NamedIcon(QStringLiteral("multiple_files 16")));
}

bool TFileNameEditBox::filterKeyPress(QKeyEvent* event)
{
    emit signalKeyPressed(event);
    return false;
}

void TFileNameEditBox::_TextChanged(const QString& text)
{
    if (!m_pathBox || m_changeDepth != 0)
        return;
    ++m_changeDepth;
    const TPath typed(text);
    const TPath folder = TPath::parentPath(typed.text());
    // Only a typed folder part moves; a bare name has no valid parent.
    if (!folder.isEmpty() && IsValidPath(folder.text(), true, false)) {
        setText(TPath::fileName(typed.text()), 1, true);
        m_pathBox->setPath(folder.text());
    }
    --m_changeDepth;
}

QList<QString> TFileNameEditBox::listedFileNames() const
{
    const TPathEditBox* box = m_pathBox.data();
    const auto* completer = box ? qobject_cast<const TFileSystemCompleter*>(box->folderCompleter()) : nullptr;
    return completer ? completer->currentFileNames() : QList<QString>();
}

void TFileNameEditBox::showFileList(const QRect& anchor)
{
    const QList<QString> names = listedFileNames();
    if (names.isEmpty())
        return;
    QMenu menu(this);
    const int shown = std::min<int>(int(names.size()), kMaxListedFiles);
    for (int i = 0; i < shown; ++i)
        menu.addAction(names[i])->setData(i);
    const QPoint position = GetPopupMenuPosition(this, anchor, &menu, Qt::AlignRight, false);
    QAction* chosen = FileNameBoxMenuRunner() ? FileNameBoxMenuRunner()(&menu, position) : menu.exec(position);
    if (!chosen || !chosen->data().isValid())
        return;
    const int index = chosen->data().toInt();
    if (index < 0 || index >= names.size())
        return;
    QString name = names[index];
    if (m_stripSuffix)
        RemoveFileSuffix(name, SuffixFilter(SuffixFilter::ModeAll));
    setText(name, 2, true);
    QTimer::singleShot(0, this, [this] { setFocus(); });
}

bool TFileNameEditBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (AcceptUrlDragOver(static_cast<QDropEvent*>(event)))
                return true;
            break;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (!m_pathBox || !data || !data->hasUrls() || data->urls().isEmpty())
                break;
            const QString dropped = TPath(data->urls().constFirst().toLocalFile()).text();
            if (!dropped.isEmpty() && PathExists(TPath(dropped), kPathFile)) {
                m_pathBox->setPath(TPath::parentPath(dropped).text());
                setText(TPath::fileName(dropped), 1, true);
            } else if (!dropped.isEmpty() && IsDirectory(TPath(dropped))) {
                m_pathBox->setPath(dropped);
            } else {
                break;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default:
            break;
        }
    }
    return TLineEdit::eventFilter(watched, event);
}

void TFileNameEditBox::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() == Qt::Key_Down && !(event->modifiers() & blocking)) {
        showFileList(QRect());
        event->accept();
        return;
    }
    TLineEdit::keyPressEvent(event);
}

// ---- TFileNameValidator

TFileNameValidator::TFileNameValidator(QObject* parent)
    : QValidator(parent)
{
}

TFileNameValidator::~TFileNameValidator() = default;

QValidator::State TFileNameValidator::validate(QString& input, int&) const
{
    // A box linked with a folder box splits a typed path first (_TextChanged),
    // so its separators must survive until then.
    const QObject* edit = parent();
    const auto* box = qobject_cast<const TFileNameEditBox*>(edit ? edit->parent() : nullptr);
    const bool splitFirst = box && box->pathBox();
    MakeValidFileName(input, splitFirst, false, false, QChar(u'_'), false);
    return Acceptable;
}

// ---- ValidateFileName

bool ValidateFileName(const QString& name, EFileNameCharset charset, QWidget* focusTarget)
{
    const QString trimmed = name.trimmed();
    if (IsValidFileName(trimmed, charset == EFileNameCharset::RelativePath, true, true))
        return true;
    QString message = QCoreApplication::translate("QFile", "Please enter a valid file name.");
    if (!trimmed.isEmpty())
        message += u' ' + QCoreApplication::translate("QFile", "Some invalid characters have been found.");
    ShowWarningMessage(message, QString(), focusTarget);
    if (focusTarget)
        focusTarget->setFocus();
    return false;
}
