#pragma once

// What the application asks of the open documents before it quits: whether
// any of them is being processed and cannot close now. The document layer
// lies above the application, so it installs its answers here when it
// starts; until then no document is open and none refuses.

class QObject;

struct TDocumentClosingHooks
{
    // Each document that is being processed says so itself when interactive
    // is set (or "Log.Flow" logs at info level). Main thread.
    bool (*refuseClosing)(bool interactive) = nullptr;
    // Whether the object is a document being processed; asked without message.
    bool (*isBeingProcessed)(const QObject* object) = nullptr;
};

// Main thread, before the first quit request; empty hooks restore the defaults.
void SetDocumentClosingHooks(const TDocumentClosingHooks& hooks);

bool DocumentsRefuseClosing(bool interactive);
bool IsDocumentBeingProcessed(const QObject* object);
