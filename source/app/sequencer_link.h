#pragma once

// The names of the remote messages of the companion sequencer's link and of
// its inter-process channel. The application object's slots that the link
// calls (open a file for editing, cancel the edit, a rendered project) and
// the query whether a document is the one edited for the sequencer are
// members of TKorvaneApplication. Main thread only.

extern const char kOpenProjectMessage[];
extern const char kRequestAsioDriverMessage[];
extern const char kSuspendAsioDriverMessage[];
extern const char kCancelFileEditMessage[];
extern const char kFinishedFileEditMessage[];
extern const char kRenderedFileMessage[];
extern const char kSendConnectionInfoMessage[];
extern const char kSequencerChannelName[];

// Whether the document of that identity is the file edited for the sequencer.
bool IsSequencerEditedFile(const void* documentIdentity);
