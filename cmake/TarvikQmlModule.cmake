# tarvik_gather_qml_files(<out var> [RENAME <file> <type name>]...)
# The QML types of the calling folder for qt_add_qml_module: every *.qml and *.js file of the
# folder itself (subfolders are modules of their own), in name order. A file registers under
# its base name unless RENAME gives another; a file with a line "pragma Singleton" is
# registered as a singleton. So a new type needs only its file (and CMake re-run, which the
# glob triggers by itself at the next build).
function(tarvik_gather_qml_files out)
    cmake_parse_arguments(ARG "" "" "RENAME" ${ARGN})
    file(GLOB files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/*.js)
    list(SORT files)
    foreach(file ${files})
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${file} singletonLine
            REGEX "^[ \t]*pragma[ \t]+Singleton[ \t;]*$" LIMIT_COUNT 1)
        if(singletonLine)
            set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
        endif()
    endforeach()
    set(renames ${ARG_RENAME})
    while(renames)
        list(POP_FRONT renames file typeName)
        if(NOT file IN_LIST files)
            message(FATAL_ERROR "RENAME names ${file}, which is not in ${CMAKE_CURRENT_SOURCE_DIR}")
        endif()
        set_source_files_properties(${file} PROPERTIES QT_QML_SOURCE_TYPENAME ${typeName})
    endwhile()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# tarvik_add_qml_library(<target>)
# The library behind one QML module: shared in the test build, static otherwise.
macro(tarvik_add_qml_library target)
    if(TARVIK_SHARED_LIBS)
        qt_add_library(${target} SHARED)
    else()
        qt_add_library(${target} STATIC)
    endif()
endmacro()
