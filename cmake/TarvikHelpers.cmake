# Build helpers shared by every folder of the project.

# Warnings for our own code; Qt's implicit casts stay allowed.
function(tarvik_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Qt headers precompiled once per library: most of the build time goes into them.
# ccache cannot cache the files that use them: it refuses them unless its sloppiness
# allows precompiled headers, and even then the .gch differs byte for byte on every
# build, so their compiles always miss. A cold build gains more from the headers.
set(TARVIK_PCH_HEADERS
    <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QHash> <QtCore/QJsonArray>
    <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
    <QtCore/QString> <QtCore/QUuid> <QtCore/QVariant> <QtCore/QVersionNumber> <optional> <vector>
    <functional>)

# Sources per batch when TARVIK_UNITY_BUILD is on.
set(TARVIK_UNITY_BATCH_SIZE 16 CACHE STRING "Sources compiled together in one batch")

# tarvik_add_library(<name> [LIBS <libs>...] [PCH <headers>...] [NO_UNITY <files>...])
# One library per source folder (static, or shared with TARVIK_SHARED_LIBS): every
# .cpp/.h below the calling folder is part of it (tests and benchmarks live elsewhere),
# except those of subfolders that have a CMakeLists.txt of their own. The repository root and
# backend/ are public include roots, so headers are included as
# "model/messageheader.h", "storage/dbmanager.h", "app/..." and so on.
#
# With TARVIK_UNITY_BUILD (the test command turns it on) the .cpp files are compiled
# in batches, so file-local names (anonymous namespaces, static functions, using
# directives, macros) of files in one batch meet. Name file-local helpers after what
# they do in that file rather than "helper" or "toString"; a file that cannot live
# with others goes in NO_UNITY (a name relative to the folder) and compiles alone.
function(tarvik_add_library name)
    cmake_parse_arguments(ARG "" "" "LIBS;PCH;NO_UNITY" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # A subfolder with a CMakeLists.txt of its own builds a target of its own.
    file(GLOB_RECURSE nestedLists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
    list(REMOVE_ITEM nestedLists ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
    foreach(nestedList ${nestedLists})
        get_filename_component(nestedFolder ${nestedList} DIRECTORY)
        foreach(source ${sources})
            string(FIND "${source}" "${nestedFolder}/" at)
            if(at EQUAL 0)
                list(REMOVE_ITEM sources ${source})
            endif()
        endforeach()
    endforeach()
    if(TARVIK_SHARED_LIBS)
        add_library(${name} SHARED ${sources})
    else()
        add_library(${name} STATIC ${sources})
    endif()
    if(TARVIK_UNITY_BUILD)
        set_target_properties(${name} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARVIK_UNITY_BATCH_SIZE})
        foreach(file ${ARG_NO_UNITY})
            set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endforeach()
    endif()
    tarvik_automoc_new_files(${name} "${sources}")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/backend)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_compile_definitions(${name} PUBLIC
        TARVIK_VERSION="${PROJECT_VERSION}")
    target_precompile_headers(${name} PRIVATE ${TARVIK_PCH_HEADERS} ${ARG_PCH})
    tarvik_set_warnings(${name})
endfunction()

# tarvik_core_pch(<target> <pch target>)
# <target> takes the Qt headers that the libraries precompile (TARVIK_PCH_HEADERS) from one
# header made for the calling folder, <pch target>, on first use. Made with Qt Core's
# definitions alone, it fits every target of the folder whatever else it links (the compiler
# takes a header whose definitions are a part of the target's). For the benchmarks and the fuzz
# harnesses, one or a few sources each, which parsed those headers every one.
function(tarvik_core_pch target pch)
    if(NOT TARGET ${pch})
        tarvik_add_pch_target(${pch} "the folder's executables" LIBS Qt6::Core
            HEADERS ${TARVIK_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# tarvik_add_pch_target(<name> <what> LIBS <libs>... HEADERS <headers>... [TEST_COMMON])
# An object library whose only work is the precompiled header that the targets of <what> reuse
# (REUSE_FROM). It links <libs>, and so has the flags and definitions of those targets: the
# compiler ignores a header made with others. TEST_COMMON: it finds the tests' shared fixtures.
function(tarvik_add_pch_target name what)
    cmake_parse_arguments(ARG "TEST_COMMON" "" "LIBS;HEADERS" ${ARGN})
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp
        CONTENT "// Compiles the precompiled header of ${what}.\n")
    add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(ARG_TEST_COMMON)
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    endif()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    tarvik_set_warnings(${name})
endfunction()

# tarvik_automoc_new_files(<target> <sources>)
# Automoc reruns only when a file its last run read has changed, so a header that arrives new
# (a checkout, a rebase, a merge) would never be moc'ed, and the library would link without its
# meta-object code. When the target's file list changes, its stamp goes, so that the next build
# runs automoc again.
function(tarvik_automoc_new_files target sources)
    string(SHA1 fileList "${sources}")
    if(NOT fileList STREQUAL "${TARVIK_FILE_LIST_${target}}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        set(TARVIK_FILE_LIST_${target} ${fileList} CACHE INTERNAL "")
    endif()
endfunction()

# Leaks, overflows and undefined behaviour stop a test program with a report, which
# fails its test; the suppressions hold leaks of system libraries, not ours.
set(TARVIK_SANITIZER_ENV
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")

# tarvik_sanitizer_runtimes_only(): the targets of the calling folder and below compile without
# the sanitizers' checks and link only their run-times, which the libraries' checks need and
# which watch every allocation (a leak or a double free anywhere is still reported). The code
# the checks are there for is the libraries', which keep them.
# - tests/ and tests/common: the test programs' own code, fixtures and peers. Their checks took
#   about a fifth of their compile, the largest part of a cold build; a library overrunning or
#   reading freed memory that a test handed it is still caught, only a test's own code
#   overrunning its own buffers goes unseen. A precompiled header of tests is made with the same
#   flags, or the compiler would refuse it.
# - bench/ and fuzz/: built by the test command only to show that they still build; it runs none
#   of them, and the checks took half of their compile.
function(tarvik_sanitizer_runtimes_only)
    if(TARVIK_SANITIZE)
        add_compile_options(-fno-sanitize=all)
    endif()
endfunction()

# Registers <executable> with CTest as <test> in time zone <zone>, with a HOME and XDG folders
# of its own, made afresh inside the build tree for each run and removed after it
# (cmake/own-home.sh), and the offscreen platform, so it never touches the real user's files or
# display, nor what another run of the suite (of this tree or another) keeps in its own.
# Tests that show real windows (label gui) get an X server of their own when Xvfb is there
# (cmake/own-display.sh), so they run side by side; without it they take turns on the display
# the test command gives (see tarvik_lock_display).
find_program(TARVIK_XVFB Xvfb)
function(tarvik_register_test test executable label zone)
    set(ownHome ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/own-home.sh ${CMAKE_BINARY_DIR}/testhome ${test})
    if(label STREQUAL "gui" AND TARVIK_XVFB)
        add_test(NAME ${test} COMMAND ${ownHome} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/own-display.sh
            ${TARVIK_XVFB} $<TARGET_FILE:${executable}>)
        set_property(TEST ${test} PROPERTY TARVIK_OWN_DISPLAY ON)
    else()
        add_test(NAME ${test} COMMAND ${ownHome} $<TARGET_FILE:${executable}>)
    endif()
    set(env
        "TZ=${zone}"
        "LANG=C.UTF-8"
        "LC_ALL=C.UTF-8"
        "QT_QPA_PLATFORM=offscreen"
        "QT_FORCE_STDERR_LOGGING=1"
        # On a crash Qt Test would run gdb to print every thread's stack; under the sanitizers,
        # with every core busy, that took until CTest's time-out. The crash fails the test at
        # once instead, and the sanitizers print the stack of a fault themselves.
        "QTEST_DISABLE_STACK_DUMP=1"
        # Mesa's software renderer compiles Qt Quick's shaders with LLVM, about a second of
        # processor time a program under the sanitizers; in a cache of each test's own (its
        # XDG cache, or the temporary home of a screen test) every program compiled the same
        # shaders again. One cache for the whole suite compiles them once; Mesa's cache is
        # safe for programs side by side.
        "MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/testhome/mesa-shader-cache"
        # The renderer's own threads hand every frame's tiles back and forth; beside the other
        # tests that CTest runs at once they add no speed, only that hand-over. Drawn in the
        # render thread itself the frames come out the same for less processor time.
        "LP_NUM_THREADS=0")
    if(TARVIK_SANITIZE)
        list(APPEND env ${TARVIK_SANITIZER_ENV})
    endif()
    set_tests_properties(${test} PROPERTIES LABELS ${label} ENVIRONMENT "${env}" TIMEOUT 300)
    if(label STREQUAL "gui")
        tarvik_lock_display(${test})
    endif()
endfunction()

# Tests that show real windows on the one X display the test command starts take turns: two at
# once take the active window from each other, and a test waiting for its window to become
# active (keys, focus) then fails. Tests with a display of their own need no turn.
# They are among the longest of the suite, so they go first: without measured times
# (a fresh build) CTest starts the tests of the highest COST first, and a display test then
# takes the display as soon as it is free instead of after the tests that could run any time.
function(tarvik_lock_display test)
    get_property(ownDisplay TEST ${test} PROPERTY TARVIK_OWN_DISPLAY)
    if(NOT ownDisplay)
        set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK display)
    endif()
    set_tests_properties(${test} PROPERTIES COST 10000)
endfunction()

# tarvik_add_test(<name> SOURCES <files>... LIBS <libs>... [LABEL unit|integration|gui]
#                 [LOCAL_TIME] [PCH_FROM <target> | TEST_HEADERS])
# One Qt Test executable, registered with CTest. Tests run in UTC; LOCAL_TIME runs
# the same executable a second time as <name>_berlin in Europe/Berlin, whose offset
# and daylight saving time show a local-versus-UTC mix-up in code that handles times.
# PCH_FROM reuses the precompiled header of <target>, whose flags must be the same;
# TEST_HEADERS includes the headers of a test folder's precompiled header in each source, for
# the tests of a folder that makes none, so they compile as they would with it.
function(tarvik_add_test name)
    cmake_parse_arguments(ARG "LOCAL_TIME;TEST_HEADERS" "LABEL;PCH_FROM" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    # GuiSite's code, for the tests on the client; only what a test uses is linked in.
    if(tarvik_client IN_LIST ARG_LIBS)
        target_link_libraries(${name} PRIVATE tarvik_test_gui_site)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    tarvik_set_warnings(${name})
    # The waits' limits (tests/common/testwaits.h) come before anything else of the test: with
    # a precompiled header they are part of it, otherwise the compiler includes them first.
    if(ARG_PCH_FROM)
        target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
        # A test includes its moc output itself, so this file is all but empty: loading
        # the header would cost more than compiling it.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    elseif(ARG_TEST_HEADERS)
        # The test's own sources only: given to the target, the headers were parsed for its
        # all but empty moc file too, some 5 s of a cold build a test.
        tarvik_test_headers_file(headers)
        set_property(SOURCE ${ARG_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -include ${headers})
    else()
        target_compile_options(${name} PRIVATE
            -include ${PROJECT_SOURCE_DIR}/tests/common/testwaits.h)
    endif()
    tarvik_register_test(${name} ${name} ${ARG_LABEL} UTC)
    if(ARG_LOCAL_TIME)
        tarvik_register_test(${name}_berlin ${name} ${ARG_LABEL} Europe/Berlin)
    endif()
endfunction()

# tarvik_test_in_own_folder(<name>)
# Builds the test program into a folder of its own. A test that puts a program beside its own
# (the controller device's updater, which the embedded server looks for there) hands it to
# every test program of its folder that runs meanwhile, and their servers take it for theirs.
# The folder stands beside the test's folder, so that paths relative to the program lead where
# they lead from there.
function(tarvik_test_in_own_folder name)
    get_filename_component(parent ${CMAKE_CURRENT_BINARY_DIR} DIRECTORY)
    get_filename_component(folder ${CMAKE_CURRENT_BINARY_DIR} NAME)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${parent}/${folder}.${name})
endfunction()

# tarvik_add_screen_test(<name> [SOURCES <files>...] [LIBS <libs>...]
#                        [DEFINITIONS <definitions>...])
# A screen test (label gui) on the client: <name>.cpp unless SOURCES says otherwise, told the
# demonstration archive (TARVIK_DEMO_PRESET_FILE), the screenshot folder
# (TARVIK_SCREENSHOT_FOLDER) and the calling folder (TARVIK_TEST_QML_DIR, for QML files of
# its own), with ten minutes to run: one client serves all its cases.
function(tarvik_add_screen_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES ${name}.cpp)
    endif()
    set(pch "")
    if(TARVIK_TEST_PCH)
        tarvik_screen_test_pch(pch)
    endif()
    tarvik_add_test(${name} SOURCES ${ARG_SOURCES} LIBS tarvik_client ${ARG_LIBS} LABEL gui
        PCH_FROM "${pch}")
    tarvik_screen_test_definitions(${name})
    tarvik_screen_test_folders(${name})
    # The folder of its own QML files; the shared header is made without it (a definition the
    # header was made with must be the same in every test that uses it).
    target_compile_definitions(${name} PRIVATE TARVIK_TEST_QML_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# The screen tests share one precompiled header: Qt Quick, Qt Test, the client shell and
# GuiSite. Without it each of them parsed all of that anew, the longest compiles of the test
# build. The compiler takes a header only with the definitions it was made with, and Qt Test
# defines the folders of each test (QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR) for its
# headers: the screen tests, which find no test data by folder, all get the build folder and no
# source folder, so one header serves them all.
# tarvik_screen_test_pch(<variable>): the header target, made on first use.
function(tarvik_screen_test_folders target)
    set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_BINARY_DIR})
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_SOURCEDIR)
endfunction()

function(tarvik_screen_test_pch variable)
    set(pch tarvik_screen_test_pch)
    set(${variable} ${pch} PARENT_SCOPE)
    if(TARGET ${pch})
        return()
    endif()
    tarvik_add_pch_target(${pch} "the screen tests" TEST_COMMON LIBS Qt6::Test tarvik_client
        HEADERS ${TARVIK_TEST_PCH_HEADERS}
        <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QPointer> <QtCore/QAbstractItemModel>
        <QtGui/QKeyEvent> <QtGui/QDesktopServices> <QtWidgets/QApplication>
        <QtQml/QJSValue> <QtQml/QQmlComponent> <QtQml/QQmlContext> <QtQml/QQmlExpression>
        <QtQuick/QQuickItem> <QtQuick/QQuickWindow>
        ${PROJECT_SOURCE_DIR}/tests/common/guisite.h)
    tarvik_screen_test_definitions(${pch})
    tarvik_screen_test_folders(${pch})
endfunction()

# What every screen test is told (see tarvik_add_screen_test), also given to their header.
# The folder of a test's own QML files (TARVIK_TEST_QML_DIR) is given to the test alone.
function(tarvik_screen_test_definitions target)
    target_compile_definitions(${target} PRIVATE
        TARVIK_DEMO_PRESET_FILE="${TARVIK_DEMO_PRESET_FILE}"
        TARVIK_SCREENSHOT_FOLDER="${CMAKE_BINARY_DIR}/screenshots")
endfunction()

# tarvik_add_translations(<target> <ts files>...)
# Compiles the catalogues into the target's resources under ":/i18n/".
function(tarvik_add_translations target)
    qt_add_translations(${target} TS_FILES ${ARGN} RESOURCE_PREFIX "/i18n" LRELEASE_OPTIONS -silent)
endfunction()

# Test headers precompiled once per test folder, shared by its executables.
option(TARVIK_TEST_PCH "Precompile the test headers once per test folder" ON)
set(TARVIK_TEST_PCH_HEADERS ${TARVIK_PCH_HEADERS}
    <QtCore/QCoreApplication> <QtCore/QStandardPaths> <QtCore/QTemporaryDir>
    <QtTest/QTest> <QtTest/QSignalSpy> ${PROJECT_SOURCE_DIR}/tests/common/testwaits.h)

# tarvik_test_headers_file(<variable>): a header that includes TARVIK_TEST_PCH_HEADERS.
function(tarvik_test_headers_file variable)
    set(file ${CMAKE_BINARY_DIR}/tests/tarvik_test_headers.h)
    set(${variable} ${file} PARENT_SCOPE)
    set(content "// The headers of the test folders' precompiled headers, for tests without one.\n#pragma once\n")
    foreach(header ${TARVIK_TEST_PCH_HEADERS})
        if(header MATCHES "^<")
            string(APPEND content "#include ${header}\n")
        else()
            string(APPEND content "#include \"${header}\"\n")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
endfunction()

# tarvik_add_test_folder(LIBS <libs>... [LABEL unit|integration|gui] [LOCAL_TIME <tests>...]
#                        [PCH <headers>...])
# Every tst_<feature>.cpp in the calling folder becomes one test executable of
# that single source; tests that need more sources call tarvik_add_test themselves
# and are named so that the glob skips them (no "tst_" prefix on extra files).
# The tests named in LOCAL_TIME also run in Europe/Berlin (see tarvik_add_test).
# PCH adds the fixtures and project headers that most of the folder's tests include to the
# folder's precompiled header, as the screen tests' header holds GuiSite: parsing them and
# instantiating what they declare was the larger part of each of those tests' compile. Each test
# still includes what it uses (a build with -DTARVIK_TEST_PCH=OFF compiles them without).
function(tarvik_add_test_folder)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS;LOCAL_TIME;PCH" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    if(NOT tests)
        return()
    endif()
    set(pch "")
    list(LENGTH tests testCount)
    # Making the header costs about as much as it saves seven tests (some 13 s against 2 s a
    # test under the sanitizers): a folder of no more tests parses the headers in each.
    if(TARVIK_TEST_PCH AND testCount GREATER 7)
        # The header is compiled with the same libraries, and so the same flags and
        # definitions, as the folder's tests; otherwise the compiler ignores it.
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        string(MAKE_C_IDENTIFIER "${folder}_pch" pch)
        tarvik_add_pch_target(${pch} "the tests in ${folder}" TEST_COMMON
            LIBS Qt6::Test ${ARG_LIBS} HEADERS ${TARVIK_TEST_PCH_HEADERS} ${ARG_PCH})
    endif()
    foreach(source ${tests})
        get_filename_component(name ${source} NAME_WE)
        set(localTime "")
        if(name IN_LIST ARG_LOCAL_TIME)
            set(localTime LOCAL_TIME)
        endif()
        set(headers PCH_FROM "${pch}")
        if(NOT pch)
            set(headers TEST_HEADERS)
        endif()
        tarvik_add_test(${name} SOURCES ${source} LIBS ${ARG_LIBS} LABEL ${ARG_LABEL}
            ${headers} ${localTime})
    endforeach()
    foreach(name ${ARG_LOCAL_TIME})
        if(NOT TARGET ${name})
            message(FATAL_ERROR "LOCAL_TIME names ${name}, which is no test in this folder")
        endif()
    endforeach()
endfunction()

# tarvik_add_qml_test(<name> <tst_*.qml>... [SETUP <source>] [LIBS <libs>...] [CLIENT_SINGLETONS]
#                     [LOCAL_TIME] [STEPPED_ANIMATIONS])
# One Qt Quick Test executable (label gui) running the given files, which are copied into
# <build>/<folder>/<name>_qml. Its main (tests/common/qmltestmain.cpp, compiled once into
# tarvik_qml_test_main and called by a few generated lines of the executable) makes a QApplication,
# puts "qrc:/qt/qml" on the import path, registers the client's QML types and the Material
# icon provider, loads the program's fonts and offers
# TestSupport.screenshot(item, name), which writes <build>/screenshots/<name>.png. It runs on
# xcb, under the Xvfb of the test command, with Mesa's software OpenGL; a QML warning or a
# file that does not load fails it. CLIENT_SINGLETONS also registers the client's singletons
# "DateTools" and "Backend" (a communicator that stays disconnected until a test connects
# it); LOCAL_TIME runs the executable a second time as <name>_berlin in Europe/Berlin. Animations
# are drawn ten times a second (tests/common/framerateanimationdriver.h); STEPPED_ANIMATIONS moves
# them by a fixed step per tick instead, for suites that look at a transition's middle. A SETUP
# source defines the start, per-engine and finish functions that qmltestmain.h describes, for
# suites that need more than the QML types.
function(tarvik_add_qml_test name)
    cmake_parse_arguments(ARG "CLIENT_SINGLETONS;LOCAL_TIME;STEPPED_ANIMATIONS" "SETUP" "LIBS" ${ARGN})
    set(inputDir ${CMAKE_CURRENT_BINARY_DIR}/${name}_qml)
    file(REMOVE_RECURSE ${inputDir})
    foreach(file ${ARG_UNPARSED_ARGUMENTS})
        get_filename_component(fileName ${file} NAME)
        configure_file(${file} ${inputDir}/${fileName} COPYONLY)
    endforeach()
    # The shared main is compiled once (tests/common); the executable's own main only names the
    # suite and hands over its setup source's functions and the client's singletons.
    set(hooks "")
    set(declarations "")
    if(ARG_SETUP)
        string(APPEND declarations "bool tarvikQmlTestStart();\nvoid tarvikQmlTestEngine(QQmlEngine *engine);\nvoid tarvikQmlTestFinish();\n")
        string(APPEND hooks "    hooks.start = &tarvikQmlTestStart;\n    hooks.engine = &tarvikQmlTestEngine;\n    hooks.finish = &tarvikQmlTestFinish;\n")
    endif()
    if(ARG_STEPPED_ANIMATIONS)
        string(APPEND hooks "    hooks.steppedAnimations = true;\n")
    endif()
    if(ARG_CLIENT_SINGLETONS)
        string(APPEND declarations "QObject *tarvikQmlTestRegisterClientSingletons();\n")
        string(APPEND hooks "    hooks.registerClientSingletons = &tarvikQmlTestRegisterClientSingletons;\n")
    endif()
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
    file(CONFIGURE OUTPUT ${main} CONTENT "// The main of ${name}, written by tarvik_add_qml_test.
#include \"qmltestmain.h\"

${declarations}
int main(int argc, char **argv)
{
    TarvikQmlTestHooks hooks;
${hooks}    return tarvikQmlTestMain(argc, argv, \"${name}\", \"${inputDir}\", hooks);
}
")
    add_executable(${name} ${main} ${ARG_SETUP})
    target_link_libraries(${name} PRIVATE tarvik_qml_test_main Qt6::QuickTest Qt6::Widgets
        Qt6::Quick Qt6::Test tarvik_models tarvik_qmlhelpers tarvik_qml_fluid_controls
        tarvik_qml_roboto_fonts ${ARG_LIBS})
    tarvik_link_qml_plugins(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    if(ARG_CLIENT_SINGLETONS)
        target_link_libraries(${name} PRIVATE tarvik_qml_test_client)
    endif()
    tarvik_set_warnings(${name})
    set(zones UTC)
    if(ARG_LOCAL_TIME)
        list(APPEND zones Europe/Berlin)
    endif()
    foreach(zone ${zones})
        set(test ${name})
        if(zone STREQUAL "Europe/Berlin")
            set(test ${name}_berlin)
        endif()
        tarvik_register_test(${test} ${name} gui ${zone})
        # The main switches to xcb itself; the later entry wins over the offscreen default.
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=xcb")
    endforeach()
endfunction()

# tarvik_qml_bytecode_only(<folder>)
# Every QML module target defined in <folder> and the folders below it gets its files compiled
# to byte code alone (qmlcachegen --only-bytecode).
# tarvik_qml_batch_qmlcache(<folder>)
# With TARVIK_UNITY_BUILD the files that qmlcachegen writes for the QML modules in <folder> and
# below compile in batches, like the libraries' own sources: each is a byte array and a table in
# a namespace of its own, but includes Qt's private QML header, whose parsing took most of the
# time of each. The modules' own sources and resources compile one by one as before.
function(tarvik_qml_batch_qmlcache folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(uri ${target} QT_QML_MODULE_URI)
        if(NOT uri)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        set(cached "")
        foreach(source ${sources})
            if(source MATCHES "/\\.rcc/qmlcache/.*\\.cpp$")
                list(APPEND cached ${source})
            endif()
        endforeach()
        if(cached)
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
            set_source_files_properties(${cached} TARGET_DIRECTORY ${target}
                PROPERTIES UNITY_GROUP qmlcache)
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        tarvik_qml_batch_qmlcache(${subfolder})
    endforeach()
endfunction()

function(tarvik_qml_bytecode_only folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(uri ${target} QT_QML_MODULE_URI)
        if(uri)
            set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        tarvik_qml_bytecode_only(${subfolder})
    endforeach()
endfunction()

# tarvik_qml_plugin_targets(<variable> <folder>)
# The plug-in targets of the QML modules defined in <folder> and below it.
function(tarvik_qml_plugin_targets variable folder)
    set(plugins "")
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(plugin ${target} _qt_qml_module_plugin_target)
        if(plugin AND TARGET ${plugin})
            list(APPEND plugins ${plugin})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        tarvik_qml_plugin_targets(nested ${subfolder})
        list(APPEND plugins ${nested})
    endforeach()
    set(${variable} ${plugins} PARENT_SCOPE)
endfunction()

# tarvik_link_qml_plugins(<target>)
# A static build registers a QML module's types only through its plug-in, which the program
# links and imports: an executable that loads the client's QML on its own (a Qt Quick test, a
# benchmark) links every plug-in of the project, whose static initialisers import them. A
# shared build loads them with the modules' libraries and needs nothing.
function(tarvik_link_qml_plugins target)
    if(TARVIK_SHARED_LIBS)
        return()
    endif()
    tarvik_qml_plugin_targets(plugins ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${plugins})
endfunction()

# tarvik_check_sources_alone(<folder>)
# Compiles every product source of the targets defined in <folder> and below it once more on its
# own, as the run scripts' build does (GCC, Release, static, no batches): a batch of the unity
# build hands a source the headers of the sources before it, so a missing include passes the
# test build and stops the run build. Syntax only, through the target's own precompiled headers
# (made again with the same compiler and flags), with the target's include folders and
# definitions, those that only a static build adds and Release's own. Each check leaves a
# stamp that its depfile keeps current, so a later build checks only what changed. Tests,
# benchmarks and fuzz harnesses are left out: they are compiled alone in every build.
find_program(TARVIK_CHECK_CXX NAMES g++ g++-12)
function(tarvik_check_sources_alone folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        tarvik_check_target_sources_alone(${target})
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        tarvik_check_sources_alone(${subfolder})
    endforeach()
endfunction()

# Definitions that a static build adds to <target> (PRIVATE), kept also where a shared build
# leaves them out, so that the sources' check compiles them as the program's build does.
function(tarvik_static_definitions target)
    set_property(TARGET ${target} APPEND PROPERTY TARVIK_STATIC_DEFINITIONS ${ARGN})
    if(NOT TARVIK_SHARED_LIBS)
        target_compile_definitions(${target} PRIVATE ${ARGN})
    endif()
endfunction()

function(tarvik_check_target_sources_alone target)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        return()
    endif()
    get_target_property(sourceDir ${target} SOURCE_DIR)
    get_target_property(binaryDir ${target} BINARY_DIR)
    file(RELATIVE_PATH relativeDir ${PROJECT_SOURCE_DIR} ${sourceDir})
    if(relativeDir MATCHES "^(tests|bench|fuzz)(/|$)")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(checked "")
    foreach(source ${sources})
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourceDir})
        file(RELATIVE_PATH relativePath ${PROJECT_SOURCE_DIR} ${path})
        if(relativePath MATCHES "^\\.\\./" OR relativePath MATCHES "^(tests|bench|fuzz)/"
           OR path MATCHES "^${CMAKE_BINARY_DIR}/")
            continue()
        endif()
        list(APPEND checked ${path})
    endforeach()
    if(NOT checked)
        return()
    endif()
    if(NOT TARVIK_CHECK_CXX)
        message(FATAL_ERROR "TARVIK_CHECK_SOURCES needs g++, which the run scripts build with")
    endif()

    set(stampDir ${CMAKE_BINARY_DIR}/sources-alone/${target})
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    get_target_property(staticDefinitions ${target} TARVIK_STATIC_DEFINITIONS)
    if(NOT staticDefinitions)
        set(staticDefinitions "")
    endif()
    list(TRANSFORM staticDefinitions PREPEND -D)
    # GCC's collector of its own memory spent about a quarter of each check walking what the
    # precompiled header brought in, and freed next to nothing: with its thresholds at a
    # gigabyte it does not run in a check (whose peak stays near 500 MB either way).
    set(flags -std=c++20 -fPIC -O2 -DNDEBUG -DQT_NO_DEBUG
        --param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576
        "-I$<JOIN:${includes},$<SEMICOLON>-I>"
        "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},$<SEMICOLON>-D>>"
        ${staticDefinitions} -I${binaryDir}/${target}_autogen/include)

    # The target's precompiled headers, made for this compiler. Most libraries precompile the
    # same list: one header made for each list serves them all, the compiler checks that the
    # definitions it was made with still fit (-Winvalid-pch says it when one does not).
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reuse)
        get_target_property(headers ${reuse} PRECOMPILE_HEADERS)
    else()
        get_target_property(headers ${target} PRECOMPILE_HEADERS)
    endif()
    # The QML modules precompile the libraries' list, but link other Qt modules, whose
    # definitions the one header made for that list would lack: their sources are checked
    # without it.
    get_target_property(uri ${target} QT_QML_MODULE_URI)
    if(uri)
        set(headers "")
    endif()
    set(pchDepends "")
    set(pchFlags "")
    if(headers)
        set(content "")
        foreach(header ${headers})
            if(header MATCHES "^<.*>$")
                string(APPEND content "#include ${header}\n")
            else()
                get_filename_component(header ${header} ABSOLUTE BASE_DIR ${sourceDir})
                string(APPEND content "#include \"${header}\"\n")
            endif()
        endforeach()
        string(SHA1 key "${content}")
        string(SUBSTRING ${key} 0 12 key)
        set(pch ${CMAKE_BINARY_DIR}/sources-alone/pch-${key}/pch.h)
        get_property(made GLOBAL PROPERTY TARVIK_CHECK_PCH_${key})
        if(NOT made)
            set_property(GLOBAL PROPERTY TARVIK_CHECK_PCH_${key} ${target})
            file(GENERATE OUTPUT ${pch} CONTENT
                "// Precompiled headers for the check of sources alone (first of ${target}).\n${content}")
            add_custom_command(OUTPUT ${pch}.gch
                COMMAND ${TARVIK_CHECK_CXX} ${flags} -x c++-header ${pch} -o ${pch}.gch
                    -MD -MF ${pch}.gch.d -MT ${pch}.gch
                DEPENDS ${pch} DEPFILE ${pch}.gch.d
                COMMENT "Precompiling the headers of ${target} for the check of sources alone"
                COMMAND_EXPAND_LISTS VERBATIM)
            add_custom_target(tarvik_check_pch_${key} DEPENDS ${pch}.gch)
            # The headers it holds may be generated by the first target's build.
            add_dependencies(tarvik_check_pch_${key} ${target})
        endif()
        set(pchDepends ${pch}.gch)
        set(pchTarget tarvik_check_pch_${key})
        # The compiler takes the .gch beside the header.
        set(pchFlags -include ${pch} -Winvalid-pch)
    endif()

    set(stamps "")
    foreach(path ${checked})
        file(RELATIVE_PATH relativePath ${PROJECT_SOURCE_DIR} ${path})
        set(stamp ${stampDir}/${relativePath}.checked)
        get_source_file_property(sourceDefinitions ${path} TARGET_DIRECTORY ${target}
            COMPILE_DEFINITIONS)
        set(sourceFlags "")
        if(sourceDefinitions)
            foreach(definition ${sourceDefinitions})
                list(APPEND sourceFlags -D${definition})
            endforeach()
        endif()
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${TARVIK_CHECK_CXX} ${flags} ${sourceFlags} ${pchFlags} -fsyntax-only
                -MD -MF ${stamp}.d -MT ${stamp} ${path}
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS ${path} ${pchDepends} DEPFILE ${stamp}.d
            COMMENT "Checking that ${relativePath} compiles on its own"
            COMMAND_EXPAND_LISTS VERBATIM)
        list(APPEND stamps ${stamp})
    endforeach()
    add_custom_target(${target}_sources_alone ALL DEPENDS ${stamps})
    # Its generated headers (moc, type registrations) exist once the target is built.
    add_dependencies(${target}_sources_alone ${target})
    if(headers)
        add_dependencies(${target}_sources_alone ${pchTarget})
    endif()
endfunction()
