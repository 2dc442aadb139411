#pragma once

// What the dialog tests of the document framework stand on: a started
// project with its manager, a file type "UiDoc" (files "*.uid") whose
// documents write a few bytes, a temporary folder of files and a temporary
// settings folder for templates. Message boxes answer with their default
// button and log their text; the tests answer dialogs with TModalScript.

#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

class TUiDocument : public TDocument
{
    Q_OBJECT

public:
    using TDocument::TDocument;

    bool doc_writeToFile(QWidget*, const TFileFormatPtr&, const QString& path, const TSaveRequest& request, bool*,
                         const TSaveOptionsPtr&, bool) override
    {
        writes.append(path);
        modes.append(request.mode);
        QFile file(TPath(path).toSystemPath());
        return file.open(QIODevice::WriteOnly) && file.write("saved") == 5;
    }

    QStringList writes;
    QList<int> modes;
};

class TUiMetaDocument : public TMetaDocument
{
public:
    TUiMetaDocument(const char* key = "UiDoc", int32_t id = 0x8, const QString& suffix = QStringLiteral("uid"))
        : TMetaDocument(key, id, "150")
    {
        m_displayName = QString::fromLatin1(key);
        m_pluralName = m_displayName + u's';
        m_openFilterText = QStringLiteral("{%1}Ui File (*.%1)|*.%1|").arg(suffix);
        m_saveFilterText = m_openFilterText;
        m_defaultExtension = suffix;
        m_defaultUntitledName = QStringLiteral("Untitled");
        m_flags |= EFlag::PrimaryFileType | EFlag::ProjectTracked;
    }
    TRetainPtr<TDocument> createDocument(QWidget*, TDocument*, int, bool) override
    {
        ++created;
        return TRetainPtr<TDocument>(new TUiDocument(this));
    }

    void setFlagsForTest(TFlags flags) { m_flags = flags; }
    int created = 0;
};

// The texts of the message boxes met ("Message box: " removed).
inline QStringList MessageBoxTextsOf(const std::vector<TCapturedMessage>& messages)
{
    QStringList texts;
    for (const TCapturedMessage& message : messages) {
        if (message.text.startsWith(QStringLiteral("Message box: ")))
            texts.append(message.text.mid(13));
    }
    return texts;
}

class DocumentUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRunModeFromFirstArgument(u"--unit_test");
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(settings.isValid());
        SetSettingsFolder(TPath(settings.path()));
        savedHooks = DocumentUiHooks();
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        type = std::make_unique<TUiMetaDocument>();
        project->start();
    }
    void TearDown() override
    {
        held.clear();
        manager.reset();
        project.reset();
        type.reset();
        DocumentUiHooks() = savedHooks;
        SetSettingsFolder(TPath());
    }

    // A file of that name in the folder (created); its path in the tree's form.
    QString makeFile(const QString& name)
    {
        const QString path = TPath(TPath(folder.path()).text(), name).text();
        QFile file(TPath(path).toSystemPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // A document of the type, bound to a new file of that name (untitled
    // for an empty name), held by the test.
    TUiDocument* document(const QString& name, bool modified = true, TMetaDocument* ofType = nullptr)
    {
        auto* made = new TUiDocument(ofType ? ofType : type.get(), name.isEmpty() ? QString() : makeFile(name));
        made->setDataChanged(modified);
        held.append(TRetainPtr<TDocument>(made));
        return made;
    }
    // A file item of a new file in the group; its id.
    TFileItemId addItem(TFileGroup* group, const QString& name)
    {
        auto* item = new TFileItem(type.get());
        item->paths = TFilePathUnion(makeFile(name));
        group->addItem(item);
        return item->id;
    }
    // A new file group with file items of those names.
    TFileGroup* groupWith(const QStringList& names)
    {
        TFileGroup* group = project->createFileGroup(0, TFileGroupId(), true);
        for (const QString& name : names)
            addItem(group, name);
        return group;
    }

    QTemporaryDir folder;
    QTemporaryDir settings;
    TDocumentUiHooks savedHooks;
    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TUiMetaDocument> type;
    QList<TRetainPtr<TDocument>> held;
};
