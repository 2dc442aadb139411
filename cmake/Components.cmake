# One component = one folder = one static library; its tests are one GoogleTest
# executable under tests/, its benchmarks one program under bench/.

option(KZ_PCH "Precompiled headers" ON)
set(KZ_SANITIZE "" CACHE STRING "Sanitizers for a checking build, e.g. address,undefined or thread")
# Sources per unity unit of a test program. Unoptimised, a unit's time goes
# mostly to the templates and inline code its sources share, which every
# unit emits again: 64 compiles the programs of more than 32 sources in a
# quarter less CPU time than 32, with no unit much over half a minute or
# 1.5 GB; 0 puts a whole program in one unit, which shows every name two of
# its sources share (run it before merging new tests), but the largest
# program then needs close to 3 GB.
set(KZ_TEST_UNITY_BATCH 64 CACHE STRING "Sources per unity unit of a test program (0: one unit)")
# The same for a library: 16 saves about a fifth of the libraries' compile
# time against 8; 0 shows the names two of its sources share.
set(KZ_LIB_UNITY_BATCH 16 CACHE STRING "Sources per unity unit of a library (0: one unit)")

set(KZ_PCH_HEADERS
    <algorithm> <atomic> <cstdint> <cstring> <functional> <memory> <mutex>
    <string> <string_view> <vector>
    <QtCore/QByteArray> <QtCore/QList> <QtCore/QObject> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QVariant>)

# Libraries that use Qt Widgets (they name Qt6::Widgets in their DEPS) share
# a second header with the Qt Gui and Widgets classes most of their sources
# include: parsing is about a quarter of such a unit's time, most of it
# those headers.
set(KZ_GUI_PCH_HEADERS ${KZ_PCH_HEADERS}
    <optional> <QtCore/QCoreApplication> <QtCore/QHash> <QtCore/QPointer>
    <QtCore/QTimer>
    <QtGui/QAction> <QtGui/QColor> <QtGui/QCursor> <QtGui/QIcon>
    <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPixmap>
    <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QDialog>
    <QtWidgets/QDialogButtonBox> <QtWidgets/QGridLayout> <QtWidgets/QHBoxLayout>
    <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMenu>
    <QtWidgets/QStyle> <QtWidgets/QStyleOption> <QtWidgets/QToolButton>
    <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)

# The test programs' headers: the libraries' with GoogleTest and the Qt
# printers; for GUI programs also the Qt Widgets, Gui and Test headers that
# most of their sources (and the widget headers they test) include.
set(KZ_TEST_PCH_HEADERS ${KZ_PCH_HEADERS} <gtest/gtest.h>
    ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
set(KZ_GUI_TEST_PCH_HEADERS ${KZ_TEST_PCH_HEADERS}
    <optional> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
    <QtCore/QPointer> <QtCore/QTemporaryDir> <QtCore/QTimer> <QtCore/QUrl>
    <QtGui/QAction> <QtGui/QColor> <QtGui/QCursor> <QtGui/QIcon> <QtGui/QImage>
    <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPixmap>
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDialog> <QtWidgets/QDialogButtonBox> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QMenu> <QtWidgets/QPushButton>
    <QtWidgets/QStyle> <QtWidgets/QStyleOption> <QtWidgets/QToolButton>
    <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>
    <QtTest/QSignalSpy> <QtTest/QTest> <gmock/gmock.h>)

function(kz_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(KZ_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${KZ_SANITIZE} -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=${KZ_SANITIZE})
    endif()
endfunction()

# One precompiled header for all libraries and one for all test programs:
# each is compiled once and reused, instead of once per target. A target
# whose flags differ would silently fall back to the plain headers, so the
# libraries share the library flags and the tests the test flags.
if(KZ_PCH)
    add_library(kz_pch_lib OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty_component.cpp)
    kz_target_defaults(kz_pch_lib)
    target_link_libraries(kz_pch_lib PRIVATE Qt6::Core)
    target_precompile_headers(kz_pch_lib PRIVATE ${KZ_PCH_HEADERS})
    add_library(kz_pch_gui_lib OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty_component.cpp)
    kz_target_defaults(kz_pch_gui_lib)
    target_link_libraries(kz_pch_gui_lib PRIVATE Qt6::Widgets)
    target_precompile_headers(kz_pch_gui_lib PRIVATE ${KZ_GUI_PCH_HEADERS})
endif()

# The target uses the precompiled header of owner. A target whose flags
# drift from its header's owner would quietly parse every header again:
# that is a build error.
function(kz_reuse_pch target owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
endfunction()

# kz_pch(<target> [GUI]): the libraries' header, or with GUI the one of
# the libraries that use Qt Widgets.
function(kz_pch target)
    cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
    if(KZ_PCH)
        if(ARG_GUI)
            kz_reuse_pch(${target} kz_pch_gui_lib)
        else()
            kz_reuse_pch(${target} kz_pch_lib)
        endif()
    endif()
endfunction()

# kz_add_component(<target> <folder> [NO_UNITY] [DEPS <libraries>...] [PRIVATE_DEPS <libraries>...])
# Every .cpp below the folder belongs to the component. DEPS are what its
# headers need (our libraries, Qt); PRIVATE_DEPS what only its sources use.
#
# Libraries compile as unity builds, as the test programs do: names at file
# scope of a library source (anonymous namespaces included) must be unique
# within its library; a source that cannot share a unit sets the property
# SKIP_UNITY_BUILD_INCLUSION. NO_UNITY keeps a whole library out.
function(kz_add_component target folder)
    cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    # A sub-folder with a CMakeLists.txt of its own is another component.
    file(GLOB_RECURSE nested LIST_DIRECTORIES false ${PROJECT_SOURCE_DIR}/${folder}/*/CMakeLists.txt)
    foreach(lists ${nested})
        get_filename_component(subfolder ${lists} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${subfolder}/")
    endforeach()
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty_component.cpp)
    endif()
    add_library(${target} STATIC ${sources})
    kz_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if("Qt6::Widgets" IN_LIST ARG_DEPS OR "Qt6::Widgets" IN_LIST ARG_PRIVATE_DEPS)
        kz_pch(${target} GUI)
    else()
        kz_pch(${target})
    endif()
    if(NOT ARG_NO_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KZ_LIB_UNITY_BATCH})
        # Types in anonymous namespaces used by members of a named class are
        # fine in one source; inside a batch file GCC would warn of each.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# Takes the sources below tree/<folder> away from the programs of the
# folders above it (declared earlier in the list property) and records the
# program <name> for <folder>.
function(kz_claim_subfolder listProperty tree name folder)
    get_property(programs GLOBAL PROPERTY ${listProperty})
    foreach(entry ${programs})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 other)
        list(GET entry 1 otherFolder)
        string(FIND "${folder}/" "${otherFolder}/" at)
        if(at EQUAL 0 AND NOT folder STREQUAL otherFolder)
            get_target_property(otherSources ${other} SOURCES)
            list(FILTER otherSources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${tree}/${folder}/")
            set_target_properties(${other} PROPERTIES SOURCES "${otherSources}")
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ${listProperty} "${name}|${folder}")
endfunction()

# kz_add_tests(<name> <folder under tests/> [GUI] [SHARDS <n>] [DEPS <libraries>...])
# GUI test executables get a QApplication on the offscreen platform.
# Paths reach the tests through the environment (tests/support/test_paths.h),
# never through compile definitions, so that object files do not depend on
# where the tree was checked out.
#
# Test programs compile as unity builds: batches of their sources in one
# translation unit each, which halves their compile time. Names at file scope
# of a test source (anonymous namespaces included) must therefore be unique
# within its program; a source that cannot share a unit sets the property
# SKIP_UNITY_BUILD_INCLUSION. NO_UNITY keeps a whole program out.
function(kz_add_tests name folder)
    cmake_parse_arguments(ARG "GUI;NO_UNITY" "SHARDS" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/tests/${folder}/*.h)
    if(NOT sources)
        return()
    endif()
    # A program declared for a sub-folder takes its tests away from the
    # program of the folder above (declared earlier).
    kz_claim_subfolder(KZ_TEST_PROGRAMS tests ${name} ${folder})
    add_executable(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE kz_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE kz_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    if(ARG_GUI)
        kz_test_flags(${name} GUI)
    else()
        kz_test_flags(${name})
    endif()
    if(NOT ARG_NO_UNITY)
        kz_test_unity_batch(${name})
    endif()
    kz_add_test_shards(${name} ${name} ${ARG_SHARDS})
endfunction()

function(kz_test_unity_batch target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KZ_TEST_UNITY_BATCH})
endfunction()

# Flags of every test program (and of the targets that own the test
# precompiled headers, which the programs reuse). A GUI program reuses the
# GUI header, which holds Qt Widgets, Gui and Test besides the test header's
# Qt Core and GoogleTest; its flags are those of the other GUI programs.
function(kz_test_flags target)
    cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
    kz_target_defaults(${target})
    set(pchOwners kz_test_support kz_test_pch_gui)
    if(NOT target IN_LIST pchOwners)
        target_link_libraries(${target} PRIVATE kz_test_support)
    endif()
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    if(ARG_GUI)
        # Qt Test's headers read QT_NETWORK_LIB (as QT_GUI_LIB and
        # QT_WIDGETS_LIB): every GUI program defines it, as the header's owner.
        target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Test Qt6::Network)
    endif()
    # The Qt printers reach every test source: through the shared precompiled
    # header (which must come first of all includes), else included directly.
    if(NOT KZ_PCH)
        target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
    endif()
    # Test code gains nothing from optimisation, and generating optimised
    # code is most of what its compile costs; the code under test keeps the
    # build's own level. Merged constants keep GCC from putting a u"" literal
    # at an odd address at -O0, which Qt's string length reads past.
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${target} PRIVATE -O0 -fmerge-constants)
    endif()
    # Fixtures in anonymous namespaces used by TEST_F outside them are fine
    # in a test source; inside a unity batch GCC would warn of each.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    if(KZ_PCH AND NOT target IN_LIST pchOwners)
        if(ARG_GUI)
            kz_reuse_pch(${target} kz_test_pch_gui)
        else()
            kz_reuse_pch(${target} kz_test_support)
        endif()
    endif()
endfunction()

# One CTest entry per shard of the executable, not per test: starting a
# process per test costs far more than the tests themselves. Tests that need
# a fresh process start one themselves (tests/support/fresh_process.h).
function(kz_add_test_shards name target)
    set(shards "${ARGN}")
    if(NOT shards)
        set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.${shard}
            COMMAND ${CMAKE_COMMAND} -E env
                QT_QPA_PLATFORM=offscreen
                KZ_BINARY_DIR=${PROJECT_BINARY_DIR}
                KZ_TEST_DATA_DIR=${PROJECT_SOURCE_DIR}/tests/data
                GTEST_TOTAL_SHARDS=${shards}
                GTEST_SHARD_INDEX=${shard}
                GTEST_BRIEF=1
                $<TARGET_FILE:${target}>
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT 600)
    endforeach()
endfunction()

# kz_add_bench(<name> <folder under bench/> [DEPS <libraries>...])
# Benchmark sources compile in unity batches: their file-scope names must be
# unique within their program, as those of test sources.
function(kz_add_bench name folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    kz_claim_subfolder(KZ_BENCH_PROGRAMS bench ${name} ${folder})
    add_executable(${name} ${sources})
    kz_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
    # Benchmarks keep the libraries' optimisation (they time loops of their
    # own beside the library calls), their precompiled header and batches.
    kz_pch(${name})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KZ_LIB_UNITY_BATCH})
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set_property(GLOBAL APPEND PROPERTY KZ_BENCHMARKS ${name})
endfunction()
