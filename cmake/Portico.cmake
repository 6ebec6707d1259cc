# Warnings are errors in our own code; third-party headers come in as system includes.
function(portico_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

file(WRITE ${CMAKE_BINARY_DIR}/portico_empty.cpp "// keeps a layer without sources linkable\n")

# Makes ${farm}/<path> show src/<path> without the folders in `hidden` (paths below src/): a real
# folder of symbolic links when something inside is hidden, one link otherwise.
function(portico_farm_link farm path hidden)
    set(inside "")
    foreach(h IN LISTS hidden)
        string(FIND "${h}" "${path}/" at)
        if(at EQUAL 0)
            list(APPEND inside ${h})
        endif()
    endforeach()
    get_filename_component(parent ${farm}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT inside)
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${farm}/${path} SYMBOLIC)
        return()
    endif()
    file(MAKE_DIRECTORY ${farm}/${path})
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src/${path}
         ${CMAKE_SOURCE_DIR}/src/${path}/*)
    foreach(child IN LISTS children)
        if(NOT "${path}/${child}" IN_LIST hidden)
            portico_farm_link(${farm} ${path}/${child} "${hidden}")
        endif()
    endforeach()
endfunction()

# portico_layer(name DIR dir SEES dirs... DEPS targets...)
#
# One static library from every .cpp below src/<dir>. Its code may include only the folders below
# src/ that it SEES (its own included): the include path is a folder of links to exactly those, so an
# include of anything else (a layer above, a test fake) does not compile.
function(portico_layer name)
    cmake_parse_arguments(L "" "DIR" "SEES;DEPS" ${ARGN})

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${L_DIR}/*.cpp)
    file(GLOB_RECURSE testing_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS
         RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*)
    list(FILTER testing_dirs INCLUDE REGEX "(^|/)testing$")
    # The test fakes in testing/ folders are neither built into a layer nor seen by one.
    set(hidden ${testing_dirs})
    list(FILTER sources EXCLUDE REGEX "/testing/")

    set(farm ${CMAKE_BINARY_DIR}/layers/${name})
    file(REMOVE_RECURSE ${farm})
    file(MAKE_DIRECTORY ${farm})
    foreach(seen IN LISTS L_SEES ITEMS ${L_DIR})
        if(EXISTS ${CMAKE_SOURCE_DIR}/src/${seen} AND NOT EXISTS ${farm}/${seen})
            portico_farm_link(${farm} ${seen} "${hidden}")
        endif()
    endforeach()

    add_library(${name} STATIC ${CMAKE_BINARY_DIR}/portico_empty.cpp ${sources})
    target_include_directories(${name} PUBLIC ${farm})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    portico_warnings(${name})
    portico_precompiled(${name} portico_pch)
endfunction()
