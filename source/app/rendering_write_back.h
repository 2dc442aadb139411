#pragma once

// The write-back of a finished rendering: the rendered file goes back over
// the rendered range of its source document, into the target document, or
// becomes a new document, through the rendered-audio delivery. The option
// bytes read here: A set, the output went to a file (never in place);
// B set, the rendered file is opened as a document first. The start-up
// calls the install once.

#include "source/app/app_services.h"

// Fills AppServices().writeBackRendering.
void InstallRenderingWriteBack();

// The delivery of one request; the document that received the audio, null
// when none did (a paste into a target document, a new document that could
// not be shown).
TDocumentRef WriteBackRendering(const TWriteBackRequest& request);
