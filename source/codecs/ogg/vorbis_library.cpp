#include "source/codecs/ogg/vorbis_library.h"

#include "foundation/folders/library_path.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_forms.h"
#include "foundation/text/any_string_view.h"
#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QMutexLocker>

#include <array>
#include <memory>

namespace {

struct TLibraryName
{
    const char* systemName; // in the program's "System/" folder
    const char* distributionName; // found by the dynamic loader
};

constexpr std::array<TLibraryName, 3> kLibraries{{
    {"libogg", "libogg.so.0"},
    {"libvorbis", "libvorbis.so.0"},
    {"libvorbisenc", "libvorbisenc.so.2"},
}};

TVorbisFunctions g_functions;
std::array<std::unique_ptr<QLibrary>, 3> g_libraries;
std::optional<QStringList> g_vorbisOverride;

QString LibraryFile(size_t index)
{
    if (g_vorbisOverride)
        return index < size_t(g_vorbisOverride->size()) ? g_vorbisOverride->at(qsizetype(index)) : QString();
    const QString local = AbsoluteFromProgramFolder(
                              LibraryFilePath(TAnyStringView(SystemFolderPath(kLibraries[index].systemName)), false)
                                  .toSystemPath())
                              .toSystemPath();
    return QFileInfo(local).isFile() ? local : QString::fromUtf8(kLibraries[index].distributionName);
}

void UnloadAll()
{
    g_functions = TVorbisFunctions();
    // libvorbis (and its encoder) before libogg, which they use.
    for (size_t i = g_libraries.size(); i-- > 0;) {
        if (g_libraries[i])
            g_libraries[i]->unload();
        g_libraries[i].reset();
    }
}

template <typename T>
bool ResolveVorbis(T& function, const char* name)
{
    for (const std::unique_ptr<QLibrary>& library : g_libraries) {
        if (library) {
            if (QFunctionPointer found = library->resolve(name)) {
                function = reinterpret_cast<T>(found);
                return true;
            }
        }
    }
    return false;
}

bool ResolveAll()
{
    TVorbisFunctions& f = g_functions;
    bool all = true;
#define KZ_RESOLVE(name) all = ResolveVorbis(f.name, #name) && all;
    KZ_RESOLVE(vorbis_info_init)
    KZ_RESOLVE(vorbis_encode_init)
    KZ_RESOLVE(vorbis_encode_init_vbr)
    KZ_RESOLVE(vorbis_comment_init)
    KZ_RESOLVE(vorbis_comment_add_tag)
    KZ_RESOLVE(vorbis_analysis_init)
    KZ_RESOLVE(vorbis_block_init)
    KZ_RESOLVE(ogg_stream_init)
    KZ_RESOLVE(ogg_stream_packetin)
    KZ_RESOLVE(ogg_stream_flush)
    KZ_RESOLVE(vorbis_analysis_headerout)
    KZ_RESOLVE(ogg_stream_clear)
    KZ_RESOLVE(vorbis_block_clear)
    KZ_RESOLVE(vorbis_dsp_clear)
    KZ_RESOLVE(vorbis_comment_clear)
    KZ_RESOLVE(vorbis_info_clear)
    KZ_RESOLVE(vorbis_analysis_wrote)
    KZ_RESOLVE(vorbis_analysis_buffer)
    KZ_RESOLVE(vorbis_analysis)
    KZ_RESOLVE(vorbis_bitrate_addblock)
    KZ_RESOLVE(vorbis_bitrate_flushpacket)
    KZ_RESOLVE(ogg_stream_pageout)
    KZ_RESOLVE(ogg_page_eos)
    KZ_RESOLVE(vorbis_analysis_blockout)
    KZ_RESOLVE(ogg_sync_init)
    KZ_RESOLVE(ogg_sync_buffer)
    KZ_RESOLVE(ogg_sync_wrote)
    KZ_RESOLVE(ogg_sync_pageout)
    KZ_RESOLVE(ogg_stream_pagein)
    KZ_RESOLVE(ogg_stream_packetout)
    KZ_RESOLVE(vorbis_synthesis_headerin)
    KZ_RESOLVE(ogg_sync_clear)
    KZ_RESOLVE(ogg_page_serialno)
    KZ_RESOLVE(vorbis_synthesis_init)
    KZ_RESOLVE(vorbis_synthesis)
    KZ_RESOLVE(vorbis_synthesis_blockin)
    KZ_RESOLVE(vorbis_synthesis_pcmout)
    KZ_RESOLVE(vorbis_synthesis_read)
#undef KZ_RESOLVE
    return all;
}

bool Loaded()
{
    return g_libraries[0] && g_libraries[1] && g_functions.vorbis_synthesis_read;
}

} // namespace

bool LoadVorbisLibraries()
{
    QMutexLocker lock(&GlobalContextMutex());
    if (Loaded())
        return true;
    UnloadAll();
    for (size_t i = 0; i < kLibraries.size(); ++i) {
        const QString file = LibraryFile(i);
        if (file.isEmpty()) {
            UnloadAll();
            return false;
        }
        auto library = std::make_unique<QLibrary>(file);
        // The encoder set-up may live inside libvorbis itself (as the
        // program's own build has it); only libogg and libvorbis are required.
        if (!library->load()) {
            if (i < 2) {
                UnloadAll();
                return false;
            }
            continue;
        }
        g_libraries[i] = std::move(library);
    }
    if (!ResolveAll()) {
        UnloadAll();
        return false;
    }
    return true;
}

void UnloadVorbisLibraries()
{
    QMutexLocker lock(&GlobalContextMutex());
    UnloadAll();
}

const TVorbisFunctions& VorbisFunctions()
{
    return g_functions;
}

void SetVorbisLibraryOverride(std::optional<QStringList> files)
{
    QMutexLocker lock(&GlobalContextMutex());
    g_vorbisOverride = std::move(files);
}
