# One component = one folder = one static library; its tests are one GoogleTest
# executable under tests/, its benchmarks one program under bench/.

option(KZ_PCH "Precompiled headers" ON)
set(KZ_SANITIZE "" CACHE STRING "Sanitizers for a checking build, e.g. address,undefined or thread")

set(KZ_PCH_HEADERS
    <algorithm> <atomic> <cstdint> <cstring> <functional> <memory> <mutex>
    <string> <string_view> <vector>
    <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QVariant>)

function(kz_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(KZ_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${KZ_SANITIZE} -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=${KZ_SANITIZE})
    endif()
endfunction()

function(kz_pch target)
    if(KZ_PCH)
        target_precompile_headers(${target} PRIVATE ${KZ_PCH_HEADERS} ${ARGN})
    endif()
endfunction()

# kz_add_component(<target> <folder> [DEPS <libraries>...])
# Every .cpp below the folder belongs to the component.
function(kz_add_component target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty_component.cpp)
    endif()
    add_library(${target} STATIC ${sources})
    kz_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    kz_pch(${target})
endfunction()

# kz_add_tests(<name> <folder under tests/> [GUI] [SHARDS <n>] [DEPS <libraries>...])
# GUI test executables get a QApplication on the offscreen platform.
# Paths reach the tests through the environment (tests/common/test_paths.h),
# never through compile definitions, so that object files do not depend on
# where the tree was checked out.
function(kz_add_tests name folder)
    cmake_parse_arguments(ARG "GUI" "SHARDS" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/tests/${folder}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    kz_target_defaults(${name})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE kz_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE kz_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/common/qt_printers.h)
    # Test code gains nothing from full optimisation and is most of what we
    # compile; the code under test keeps the build's own level.
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${name} PRIVATE -O1)
    endif()
    kz_pch(${name} <gtest/gtest.h>)
    # One CTest entry per shard of the executable, not per test: starting a
    # process per test costs far more than the tests themselves. Tests that
    # need a fresh process start one themselves (tests/common/fresh_process.h).
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.${shard}
            COMMAND ${CMAKE_COMMAND} -E env
                QT_QPA_PLATFORM=offscreen
                KZ_BINARY_DIR=${PROJECT_BINARY_DIR}
                KZ_TEST_DATA_DIR=${PROJECT_SOURCE_DIR}/tests/data
                GTEST_TOTAL_SHARDS=${ARG_SHARDS}
                GTEST_SHARD_INDEX=${shard}
                GTEST_BRIEF=1
                $<TARGET_FILE:${name}>
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT 600)
    endforeach()
endfunction()

# kz_add_bench(<name> <folder under bench/> [DEPS <libraries>...])
function(kz_add_bench name folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    kz_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY KZ_BENCHMARKS ${name})
endfunction()
