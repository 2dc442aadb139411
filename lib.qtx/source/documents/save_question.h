#pragma once

// The question asked once for every modified document before documents, a
// file group, the project or the program close, and when the user saves
// everything: nothing, a question about the project alone, a question
// about one document, or the list of modified documents in which the user
// checks those to save. It saves what was chosen and answers whether the
// operation may go on. Main thread only.

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TDocument;
class TFileGroup;

struct TCloseRequest
{
    // Kinds: what is about to happen.
    enum EKind : int32_t {
        kSaveAll = 0,         // nothing closes
        kCloseFiles = 1,
        kCloseProject = 2,
        kCloseMainWindow = 3, // quitting
        kExitCommand = 4,     // quitting through the exit command
    };

    TFileGroup* fileGroup = nullptr; // only the documents of that group
    int32_t kind = kSaveAll;
    TDocument* excludedDocument = nullptr;
    const QList<TDocument*>* documents = nullptr; // only these, when given
    QString title;       // of the list; empty for the default
    QString titleSuffix; // appended after a blank
    bool allowChoice = true;
    bool leaveOutProject = false;

    bool isQuitting() const { return kind == kCloseMainWindow || kind == kExitCommand; }
};

// True when the operation may go on: everything the user wanted saved was
// saved, or nothing needed saving. False when the user cancelled or a save
// failed.
bool AskSaveBeforeClosing(QWidget* window, const TCloseRequest& request);
