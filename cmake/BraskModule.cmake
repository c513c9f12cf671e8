# brask_layers(TABLE file): one library brask_<layer> per "layer" line of the layer table
# (cmake/layers.txt), each linking the layer below it and the external libraries listed in
# BRASK_LIBS_<layer>. The sources of a layer are the .cpp files of its folders and their
# sub-folders, except sub-folders that are folders of the table themselves. Every layer waits for
# the layer check (layer_check, tools/CMakeLists.txt): an include that reaches up fails the build.
# Each layer's include path is its own include root, <build>/layer_include/<layer>: real folders
# with a link to each file of its folders and of the lower layers' folders, so the compiler finds
# no header of a layer above (not even through "a/../b"); the roots a layer gets from the layers it
# links are parts of its own. The last layer ("app") is the executable, left to the caller:
# brask_app is an interface library with its root that links the layer below. Sets, in the
# caller's scope:
#   BRASK_LAYERS            the layer names, bottom to top
#   BRASK_FOLDERS_<layer>   the folders of each layer
#   BRASK_LAYER_<folder>    the layer of each table folder ('/' replaced by '_')
#   BRASK_TEST_LAYER_<name> the layer of each "test" line
function(brask_layers)
  cmake_parse_arguments(L "" "TABLE" "" ${ARGN})
  file(STRINGS "${L_TABLE}" lines)
  set(layers)
  set(all_folders)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(FILTER words EXCLUDE REGEX "^$")
    list(LENGTH words count)
    if(count LESS 2)
      continue()
    endif()
    list(POP_FRONT words kind name)
    if(kind STREQUAL "layer")
      list(APPEND layers ${name})
      set(folders_${name} ${words})
      list(APPEND all_folders ${words})
      foreach(folder IN LISTS words)
        string(REPLACE "/" "_" key "${folder}")
        set(BRASK_LAYER_${key} ${name} PARENT_SCOPE)
      endforeach()
    elseif(kind STREQUAL "test")
      set(BRASK_TEST_LAYER_${name} ${words} PARENT_SCOPE)
    endif()
  endforeach()

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${L_TABLE}")

  # Made anew at each configure; a file added to or removed from a folder configures again.
  set(include_roots ${CMAKE_BINARY_DIR}/layer_include)
  file(REMOVE_RECURSE ${include_roots})
  set(below "")
  set(reached_files)  # the files, relative to the source root, of this layer and those below
  list(GET layers -1 app)
  foreach(layer IN LISTS layers)
    set(sources)
    foreach(folder IN LISTS folders_${layer})
      file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
           "${CMAKE_SOURCE_DIR}/${folder}/*")
      foreach(other IN LISTS all_folders)
        string(FIND "${other}" "${folder}/" nested)
        if(nested EQUAL 0)
          list(FILTER found EXCLUDE REGEX "^${other}/")
        endif()
      endforeach()
      list(APPEND reached_files ${found})
      list(FILTER found INCLUDE REGEX "\\.cpp$")
      list(TRANSFORM found PREPEND ${CMAKE_SOURCE_DIR}/)
      list(APPEND sources ${found})
    endforeach()
    set(root ${include_roots}/${layer})
    foreach(file IN LISTS reached_files)
      get_filename_component(folder ${root}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${file} ${root}/${file} SYMBOLIC)
    endforeach()

    set(target brask_${layer})
    if(sources AND NOT layer STREQUAL app)
      add_library(${target} STATIC ${sources})
      target_include_directories(${target} PUBLIC ${root})
      target_compile_options(${target} PRIVATE ${BRASK_WARNINGS})
      target_link_libraries(${target} PUBLIC ${below} ${BRASK_LIBS_${layer}})
    else()
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE ${root})
      target_link_libraries(${target} INTERFACE ${below} ${BRASK_LIBS_${layer}})
    endif()
    add_dependencies(${target} layer_check)
    set(below ${target})
    set(BRASK_FOLDERS_${layer} ${folders_${layer}} PARENT_SCOPE)
  endforeach()
  set(BRASK_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# brask_layer_of_test(name out): the library a tests/<name> folder links: its "test" line, else
# the layer of the table folder called <name>; empty when neither exists.
function(brask_layer_of_test name out)
  if(DEFINED BRASK_TEST_LAYER_${name})
    set(${out} brask_${BRASK_TEST_LAYER_${name}} PARENT_SCOPE)
  elseif(DEFINED BRASK_LAYER_${name})
    set(${out} brask_${BRASK_LAYER_${name}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
