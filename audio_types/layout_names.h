#pragma once

// Names and labels of layouts, channel groups and speaker maps, as layout
// menus, audio-property texts, meters, log lines and the file names of split
// channel files show them. Translated texts use the context "Audio"; speaker
// names and labels come from the speaker name table.

#include "audio_types/speaker_map.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// The names the registry stores when it is built.
QString MultiMonoLayoutName(int32_t channels); // "Mono 4x (Ambisonics 1st Order)"
QString MultiStereoLayoutName(int32_t pairs); // "Stereo 2x"
// "Ambisonics 1st Order" for 4 channels ... "Ambisonics 7th Order" for 64;
// empty for a count that is no ambisonic order.
QString AmbisonicOrderName(int32_t channels);

// The stored texts, or empty.
QString LayoutName(int32_t code);
QString LayoutSpeakerOrder(int32_t code);
// "name (speaker order)", or the name alone when it has no speaker order.
QString LayoutTitle(int32_t code);
// "No Channel", "Mono", "Stereo", "%1 Channels".
QString ChannelCountText(int32_t count);
// The speakers' labels joined by "|", UTF-8; "No Channels" for an empty map.
QByteArray SpeakerMapText(const TSpeakerMap& speakers);
// The labels of the code's speakers at the mask, plain channels numbered.
QString SubMapLabel(uint64_t mask, int32_t code);
// The group's speakers: their names joined by " / ", or with labels set
// their labels joined by "-" (plain channels numbered).
QString GroupLabel(int32_t code, int32_t group, bool labels);
// The suffix naming the file of one channel, or of one stereo pair with
// wholePair, when a multichannel file is split: "-C", "-L", "-Ls-Rs";
// without the leading "-" when bare. The two channels of Stereo and Mono 2x
// take the user's dual-mono suffixes when those are set. Empty for an id
// without a speaker record.
QString ChannelFileSuffix(int32_t code, ESpeaker speaker, bool wholePair, bool bare);
// The speaker's name, or that of the mono speaker when useSpeaker is clear.
QString SpeakerNameOrMono(ESpeaker speaker, bool useSpeaker);

// The user's file-name suffixes of the left (0) and right (1) file of a
// dual-mono pair belong to the output naming settings of rendering, which
// install their source here at start; the source returns a null text while
// it has none.
using TUserFileSuffixSource = QString (*)(int32_t channel);
// Null removes the source.
void SetUserFilePathSuffixSource(TUserFileSuffixSource source);
// The user's suffix; without one the fallback when it is not empty, else
// "-L" or "-R" with a warning logged once.
QString userFilePathSuffix(int32_t channel, const QString& fallback);
