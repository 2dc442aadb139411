#pragma once

// Completion of file names from the files of one folder: the model lists the
// names that match a file selector's types, the completer shows them under a
// line edit. The folder box that owns the model implements
// IFolderContentsOwner. Folder names are compared case-sensitively, as
// TPath does: a case variant is another folder and is scanned again. Main
// thread only.

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QWidget>

class TFileDialogFilter;
class TFileSelector;
class TLineEdit;

class IFolderContentsOwner
{
public:
    virtual ~IFolderContentsOwner() = default;
    // The folder whose files are offered.
    virtual QString folderContentsPath() const = 0;
    // The selector whose file types are offered; null: nothing to offer.
    virtual const TFileSelector* folderContentsSelector() const = 0;
};

class TFolderContentsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The owner is the model's parent; its IFolderContentsOwner feeds _Update.
    explicit TFolderContentsModel(QObject* owner);
    ~TFolderContentsModel() override;

    // Lists the files of folder that match a pattern of the filters, sorted
    // ignoring case; nothing happens for the folder already listed.
    void setFolder(const QString& folder, const TFileDialogFilter& filters);
    const QString& folder() const { return m_folder; }
    const QList<QString>& fileNames() const { return m_fileNames; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void _Update();

private:
    QPointer<QObject> m_owner;
    QString m_folder;
    QList<QString> m_fileNames;
};

class TFileSystemCompleter : public QCompleter
{
    Q_OBJECT

public:
    static constexpr int kMaxVisibleItems = 35;
    // A click that closed the popup must not open it again.
    static constexpr int64_t kReopenDelayMs = 100;

    TFileSystemCompleter(TFolderContentsModel* model, QObject* parent);
    ~TFileSystemCompleter() override;

    void setLineEdit(TLineEdit* lineEdit);
    // The button that opened the popup gets its mouse release back.
    void setFileListButton(QWidget* button) { m_fileListButton = button; }
    // The names after a refresh of the model.
    QList<QString> currentFileNames() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void _ShowUnfilteredPopup();

private slots:
    void _Pick(const QModelIndex& index);

private:
    TFolderContentsModel* m_model = nullptr;
    QPointer<TLineEdit> m_lineEdit;
    QPointer<QWidget> m_fileListButton;
};
