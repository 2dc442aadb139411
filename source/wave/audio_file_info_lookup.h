#pragma once

// The audio information of a file for the recent-files list: from the open
// audio file when the program has it open, else from the file's header.
// Answers are kept per path while the file's size and date stay the same.
// Main thread only.

#include "lib.qtx/source/documents/audio_file_info.h"

// Sample rate 0 for a file that is missing or not audio.
TAudioFileInfo LookUpAudioFileInfo(const QFileInfo& file);
// Forgets every kept answer.
void ClearAudioFileInfoCache();
