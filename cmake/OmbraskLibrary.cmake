# ombrask_library: one static library per engine module and per game folder.
#
#   ombrask_library(<target> <folder>
#     USES <targets of this project it may include and link, lower in the order>
#     LIBS <outside libraries>
#     SOURCES <the folder's .cpp files, relative to it>)
#
# Every .cpp under the folder must be listed. The library sees only the headers of its own folder and of the folders it uses,
# directly or through them: its include root (under the build tree) holds a link to
# each of those folders and nothing else, so an include of a folder above it, or
# beside it, fails to build with "No such file or directory". The order itself is
# the USES lines; docs/ARCHITECTURE.md draws it.
function(ombrask_library target folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "USES;LIBS;SOURCES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ombrask_library(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/${source})
      message(FATAL_ERROR "${folder}/CMakeLists.txt: ${target} lists ${source}, which does not exist")
    endif()
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${folder}/${source})
  endforeach()
  # A source file that no list names would be built by nobody: say so now.
  file(GLOB_RECURSE present CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder}
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS present)
    if(NOT source IN_LIST ARG_SOURCES)
      message(FATAL_ERROR "${folder}/CMakeLists.txt: ${folder}/${source} is in no SOURCES list; add it to ${target}")
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})

  set(visible ${folder})
  foreach(used IN LISTS ARG_USES)
    get_property(known GLOBAL PROPERTY OMBRASK_VISIBLE_${used} SET)
    if(NOT known)
      message(FATAL_ERROR "${folder}/CMakeLists.txt: ${target} uses ${used}, which is not defined below it")
    endif()
    get_property(usedVisible GLOBAL PROPERTY OMBRASK_VISIBLE_${used})
    list(APPEND visible ${usedVisible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY OMBRASK_VISIBLE_${target} ${visible})
  set_property(GLOBAL APPEND PROPERTY OMBRASK_LIBRARIES ${target})

  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  foreach(seen IN LISTS visible)
    get_filename_component(parent ${root}/${seen} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
  target_link_libraries(${target} PUBLIC ${ARG_USES} ${ARG_LIBS})
endfunction()
