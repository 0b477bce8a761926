# Helpers shared by every target of our own code.

# Warnings on and fatal for our own code; third-party headers come from system folders.
function(rp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()

# Every library sees its own headers and those of the libraries it links, and nothing else of
# the tree: its headers are linked into a folder of its own under build/include, at their paths
# from the repository root, and that folder is its include folder. So an include of a layer
# above (engine code naming game code, the game's model naming a screen) does not compile.
function(rp_stage_headers target scope)
  set(stage ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${stage})
  foreach(header ${ARGN})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(folder ${stage}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${stage}/${rel} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${stage})
endfunction()

# A static library of the given sources and headers (full paths).
function(rp_library_of name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS;DEFINES" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES} ${ARG_HEADERS})
    set(scope PUBLIC)
    rp_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  rp_stage_headers(${name} ${scope} ${ARG_HEADERS})
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  target_compile_definitions(${name} ${scope} ${ARG_DEFINES})
endfunction()

# A static library made of every .cpp and .h below DIR (new files are picked up on the next
# build). EXCLUDE lists sub-folders (relative to DIR) that belong to another target.
function(rp_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS;DEFINES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}/")
    list(FILTER headers EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  rp_library_of(${name} SOURCES ${sources} HEADERS ${headers} DEPS ${ARG_DEPS}
    DEFINES ${ARG_DEFINES})
endfunction()
