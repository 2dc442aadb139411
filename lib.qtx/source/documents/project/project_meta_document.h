#pragma once

// The project as a document type and as a document. TProjectMetaDocument
// is the type "Project": it opens project files (the project services
// change the project; no document comes back), makes new file groups, and
// imports a text list of files as a new file group. TPseudoProject stands
// for the project in lists of documents (the save question, the template
// pages): writing it saves the project there and makes it a named project.
// Main thread only.

#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QPointer>

class TProject;

class TProjectMetaDocument : public TMetaDocument
{
public:
    TProjectMetaDocument();
    ~TProjectMetaDocument() override;

    // Opens the project (the flag asks for a new one); returns no document.
    TRetainPtr<TDocument> openDocument(QWidget* window, const QString& path, const TDocMementoPtr& memento,
                                       bool typeOption, bool flag, bool skipReuse, const TOpenContext& context,
                                       bool* handled) override;
    // A new file group of the project.
    TRetainPtr<TDocument> createDocument(QWidget* window, TDocument* source, int flags, bool fromTemplate) override;
    // Imports the lines of a text file as the files of a new file group;
    // returns no document.
    TRetainPtr<TDocument> openFile(QWidget* window, const QString& path, int kind) override;
};

// The project type made at start, else one made on first use; registered
// with the current document manager.
TMetaDocument* ProjectMetaDocument();

class TPseudoProject : public TDocument
{
    Q_OBJECT

public:
    // Untitled for the default project, else bound to the project file.
    explicit TPseudoProject(TProject* project);
    ~TPseudoProject() override;

    QString doc_displayName(unsigned flags) override;
    void doc_onTemplateSaved() override;
    // The bookkeeping of a write, then untitled again: the project, not
    // this stand-in, keeps the path.
    void doc_onWritten(const TSaveRequest& request, const TFileFormatPtr& format, const QStringList& newPaths,
                       const QStringList& oldPaths, const QString& oldDisplayName,
                       const TSaveOptionsPtr& options) override;
    bool doc_writeToFile(QWidget* parent, const TFileFormatPtr& format, const QString& path,
                         const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr& options,
                         bool wait) override;

private:
    QPointer<TProject> m_project;
    bool m_flag = false;
};
