# ccache keyed on paths relative to the source root, so that a fresh clone in
# another folder reuses what an earlier build compiled.
find_program(KZ_CCACHE ccache)
if(KZ_CCACHE)
    set(KZ_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${KZ_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${KZ_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KZ_LAUNCHER})
endif()
