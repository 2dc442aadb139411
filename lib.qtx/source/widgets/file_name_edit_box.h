#pragma once

// TFileNameEditBox: the TLineEdit in which the name of a file to write is
// typed, without its folder. Linked with a folder TPathEditBox it hands a
// typed or dropped folder part over to that box, completes names from the
// folder's files and lists them in a menu from its button or the Down key.
// TFileNameValidator keeps what is typed a legal file name; ValidateFileName
// is the check dialogs run before they accept a name. Main thread only.

#include "lib.qtx/source/widgets/line_edit.h"

#include <QtCore/QPointer>
#include <QtGui/QValidator>

#include <functional>

class TPathEditBox;

class TFileNameEditBox : public TLineEdit
{
    Q_OBJECT

public:
    // The file list menu shows at most this many names.
    static constexpr int kMaxListedFiles = 200;
    // Runs an open menu and answers the chosen entry; tests install their own.
    using TMenuRunner = std::function<QAction*(QMenu* menu, const QPoint& position)>;

    explicit TFileNameEditBox(QWidget* parent = nullptr);
    ~TFileNameEditBox() override;

    TPathEditBox* pathBox() const;
    void setPathBox(TPathEditBox* box);
    TLineEditButton* fileListButton() const { return m_fileListButton; }
    void setShowFileListButton(bool on) { m_showFileListButton = on; }
    void setStripSuffix(bool on) { m_stripSuffix = on; }

    // The names of the linked folder's files, as the menu lists them.
    QList<QString> listedFileNames() const;
    void showFileList(const QRect& anchor);
    static void SetMenuRunner(TMenuRunner runner);

    void createInnerWidget() override;
    // Announces the key and lets it be typed.
    bool filterKeyPress(QKeyEvent* event) override;

signals:
    void signalKeyPressed(QKeyEvent* event);

private slots:
    void _TextChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<TPathEditBox> m_pathBox;
    QPointer<TLineEditButton> m_fileListButton;
    int m_changeDepth = 0;
    bool m_showFileListButton = true;
    bool m_stripSuffix = false;
};

// Repairs the input in place into a legal file name (forbidden characters
// go at the ends and become "_" elsewhere); always acceptable. In a box
// linked with a folder box separators stay, for the box to split the path.
class TFileNameValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TFileNameValidator(QObject* parent = nullptr);
    ~TFileNameValidator() override;

    State validate(QString& input, int& position) const override;
};

// Which characters a checked name may hold.
enum class EFileNameCharset : int {
    Name = 0,         // a file name alone
    RelativePath = 1, // separators allowed
};

// The trimmed name must pass the file-name rules with the ends and device
// names checked; otherwise a warning, the focus to focusTarget, and false.
[[nodiscard]] bool ValidateFileName(const QString& name, EFileNameCharset charset, QWidget* focusTarget);
