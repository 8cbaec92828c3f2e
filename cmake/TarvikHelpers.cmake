# Build helpers shared by every folder of the project.

# Warnings for our own code; Qt's implicit casts stay allowed.
function(tarvik_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Qt headers precompiled once per library: most of the build time goes into them.
set(TARVIK_PCH_HEADERS
    <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QHash> <QtCore/QJsonArray>
    <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
    <QtCore/QString> <QtCore/QUuid> <QtCore/QVariant> <QtCore/QVersionNumber> <optional> <vector>
    <functional>)

# tarvik_add_library(<name> [LIBS <libs>...] [PCH <headers>...])
# One static library per source folder: every .cpp/.h below the calling folder
# is part of it (tests and benchmarks live elsewhere). The repository root and
# backend/ are public include roots, so headers are included as
# "model/messageheader.h", "storage/dbmanager.h", "app/..." and so on.
function(tarvik_add_library name)
    cmake_parse_arguments(ARG "" "" "LIBS;PCH" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    # Automoc reruns only when a file its last run read has changed, so a header that
    # arrives new (a checkout, a rebase) would never be moc'ed. When the folder's file
    # list changes, drop its stamp so that the next build runs it again.
    string(SHA1 fileList "${sources}")
    if(NOT fileList STREQUAL "${TARVIK_FILE_LIST_${name}}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
        set(TARVIK_FILE_LIST_${name} ${fileList} CACHE INTERNAL "")
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/backend)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_compile_definitions(${name} PUBLIC
        TARVIK_VERSION="${PROJECT_VERSION}")
    target_precompile_headers(${name} PRIVATE ${TARVIK_PCH_HEADERS} ${ARG_PCH})
    tarvik_set_warnings(${name})
endfunction()

# tarvik_add_test(<name> SOURCES <files>... LIBS <libs>... [LABEL unit|integration|gui])
# One Qt Test executable, registered with CTest. Every test runs with its own
# HOME and XDG folders inside the build tree, a fixed time zone and the
# offscreen platform, so it never touches the real user's files or display.
function(tarvik_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    tarvik_set_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    file(MAKE_DIRECTORY ${home})
    set(env
        "HOME=${home}"
        "XDG_CONFIG_HOME=${home}/.config"
        "XDG_DATA_HOME=${home}/.local/share"
        "XDG_CACHE_HOME=${home}/.cache"
        "XDG_RUNTIME_DIR=${home}/runtime"
        "TZ=UTC"
        "LANG=C.UTF-8"
        "LC_ALL=C.UTF-8"
        "QT_QPA_PLATFORM=offscreen"
        "QT_FORCE_STDERR_LOGGING=1")
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# tarvik_add_translations(<target> <ts files>...)
# Compiles the catalogues into the target's resources under ":/i18n/".
function(tarvik_add_translations target)
    qt_add_translations(${target} TS_FILES ${ARGN} RESOURCE_PREFIX "/i18n" LRELEASE_OPTIONS -silent)
endfunction()

# tarvik_add_test_folder(LIBS <libs>... [LABEL unit|integration|gui])
# Every tst_<feature>.cpp in the calling folder becomes one test executable of
# that single source; tests that need more sources call tarvik_add_test themselves
# and are named so that the glob skips them (no "tst_" prefix on extra files).
function(tarvik_add_test_folder)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source ${tests})
        get_filename_component(name ${source} NAME_WE)
        tarvik_add_test(${name} SOURCES ${source} LIBS ${ARG_LIBS} LABEL ${ARG_LABEL})
    endforeach()
endfunction()
