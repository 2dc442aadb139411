#include "lib.qtx/source/widgets/folder_completion.h"

#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/widgets/line_edit.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractItemView>

namespace {

class TFolderOwner : public QObject, public IFolderContentsOwner
{
public:
    QString folderContentsPath() const override { return folder; }
    const TFileSelector* folderContentsSelector() const override { return &selector; }

    QString folder;
    TFileSelector selector;
};

class FolderCompletionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        for (const char* name : {"beta.wav", "Gamma.wav", "alpha.mp3", "notes.txt"})
            touch(QString::fromLatin1(name));
        QDir(m_temp.path()).mkdir(QStringLiteral("sub.wav"));
        owner.folder = m_temp.path();
        owner.selector.filters =
            TFileDialogFilter(QStringLiteral("Wave|*.wav|MPEG|*.mp3"), QString(), QString(), true);
    }
    void touch(const QString& name)
    {
        QFile file(m_temp.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_temp;
    TFolderOwner owner;
};

TEST_F(FolderCompletionTest, ListsMatchingFilesSortedAsLowerCase)
{
    auto* model = new TFolderContentsModel(&owner);
    model->_Update();
    EXPECT_EQ(model->fileNames(), (QList<QString>{"alpha.mp3", "beta.wav", "Gamma.wav"}));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("Gamma.wav"));
    EXPECT_FALSE(model->index(3, 0).isValid());
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::EditRole).isValid());
    EXPECT_EQ(model->flags(model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TEST_F(FolderCompletionTest, SameFolderIsNotRescannedButACaseVariantIs)
{
    TFolderContentsModel model(&owner);
    model.setFolder(m_temp.path(), owner.selector.filters);
    touch(QStringLiteral("later.wav"));
    model.setFolder(m_temp.path(), owner.selector.filters);
    EXPECT_EQ(model.fileNames().size(), 3);

    // Another folder to the file system here: listed anew (it does not exist).
    model.setFolder(m_temp.path().toUpper(), owner.selector.filters);
    EXPECT_TRUE(model.fileNames().isEmpty());
    model.setFolder(m_temp.path(), owner.selector.filters);
    EXPECT_EQ(model.fileNames().size(), 4);
}

TEST_F(FolderCompletionTest, CompleterRefreshesPicksAndDoesNotReopenRightAfterClosing)
{
    auto* model = new TFolderContentsModel(&owner);
    TLineEdit field;
    field.ensurePolished();
    TFileSystemCompleter completer(model, nullptr);
    completer.setLineEdit(&field);
    EXPECT_EQ(completer.maxVisibleItems(), TFileSystemCompleter::kMaxVisibleItems);
    EXPECT_EQ(completer.caseSensitivity(), Qt::CaseInsensitive);

    touch(QStringLiteral("new.wav"));
    owner.folder = m_temp.path() + QStringLiteral("/.");
    EXPECT_EQ(completer.currentFileNames().size(), 4);

    QMetaObject::invokeMethod(&completer, "_Pick", Q_ARG(QModelIndex, model->index(1, 0)));
    EXPECT_EQ(field.text(), model->fileNames()[1]);

    field.show();
    completer._ShowUnfilteredPopup();
    ASSERT_TRUE(completer.popup()->isVisible());
    completer.popup()->hide();
    completer._ShowUnfilteredPopup();
    EXPECT_FALSE(completer.popup()->isVisible()) << "the closing click reopened the list";
}

} // namespace
