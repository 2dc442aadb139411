#pragma once

// libogg and libvorbis (with its encoder set-up), loaded at run time: first
// from the program's "System/" folder, else the distribution's libraries
// ("libogg.so.0", "libvorbis.so.0" and "libvorbisenc.so.2", where the
// distribution keeps the two encoder set-up functions). The libraries'
// headers give the types of the functions resolved in them; nothing links
// against them.
//
// Loading and unloading take the process-wide mutex; the function table is
// written only under it and read without it afterwards.

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <QtCore/QStringList>

#include <optional>

struct TVorbisFunctions
{
#define KZ_VORBIS_FUNCTION(name) decltype(&::name) name = nullptr;
    KZ_VORBIS_FUNCTION(vorbis_info_init)
    KZ_VORBIS_FUNCTION(vorbis_encode_init)
    KZ_VORBIS_FUNCTION(vorbis_encode_init_vbr)
    KZ_VORBIS_FUNCTION(vorbis_comment_init)
    KZ_VORBIS_FUNCTION(vorbis_comment_add_tag)
    KZ_VORBIS_FUNCTION(vorbis_analysis_init)
    KZ_VORBIS_FUNCTION(vorbis_block_init)
    KZ_VORBIS_FUNCTION(ogg_stream_init)
    KZ_VORBIS_FUNCTION(ogg_stream_packetin)
    KZ_VORBIS_FUNCTION(ogg_stream_flush)
    KZ_VORBIS_FUNCTION(vorbis_analysis_headerout)
    KZ_VORBIS_FUNCTION(ogg_stream_clear)
    KZ_VORBIS_FUNCTION(vorbis_block_clear)
    KZ_VORBIS_FUNCTION(vorbis_dsp_clear)
    KZ_VORBIS_FUNCTION(vorbis_comment_clear)
    KZ_VORBIS_FUNCTION(vorbis_info_clear)
    KZ_VORBIS_FUNCTION(vorbis_analysis_wrote)
    KZ_VORBIS_FUNCTION(vorbis_analysis_buffer)
    KZ_VORBIS_FUNCTION(vorbis_analysis)
    KZ_VORBIS_FUNCTION(vorbis_bitrate_addblock)
    KZ_VORBIS_FUNCTION(vorbis_bitrate_flushpacket)
    KZ_VORBIS_FUNCTION(ogg_stream_pageout)
    KZ_VORBIS_FUNCTION(ogg_page_eos)
    KZ_VORBIS_FUNCTION(vorbis_analysis_blockout)
    KZ_VORBIS_FUNCTION(ogg_sync_init)
    KZ_VORBIS_FUNCTION(ogg_sync_buffer)
    KZ_VORBIS_FUNCTION(ogg_sync_wrote)
    KZ_VORBIS_FUNCTION(ogg_sync_pageout)
    KZ_VORBIS_FUNCTION(ogg_stream_pagein)
    KZ_VORBIS_FUNCTION(ogg_stream_packetout)
    KZ_VORBIS_FUNCTION(vorbis_synthesis_headerin)
    KZ_VORBIS_FUNCTION(ogg_sync_clear)
    KZ_VORBIS_FUNCTION(ogg_page_serialno)
    KZ_VORBIS_FUNCTION(vorbis_synthesis_init)
    KZ_VORBIS_FUNCTION(vorbis_synthesis)
    KZ_VORBIS_FUNCTION(vorbis_synthesis_blockin)
    KZ_VORBIS_FUNCTION(vorbis_synthesis_pcmout)
    KZ_VORBIS_FUNCTION(vorbis_synthesis_read)
#undef KZ_VORBIS_FUNCTION
};

// True when every function resolved (at once when they already are); a
// failed attempt is tried again by the next call.
bool LoadVorbisLibraries();
// Unloads libvorbis, then libogg; the table is empty afterwards. Runs at
// the application's de-initialisation.
void UnloadVorbisLibraries();
// The table; every pointer is set after LoadVorbisLibraries answered true.
const TVorbisFunctions& VorbisFunctions();

// Replaces the library files tried (in loading order: libogg, libvorbis,
// the encoder library); nullopt restores the search. Tests only.
void SetVorbisLibraryOverride(std::optional<QStringList> files);
