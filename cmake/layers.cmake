# The program's layers as targets. Each layer is a library of its own that links only the
# layers below it (the rule of tools/check_includes.py), and each sees the headers of the
# layers it links and no others: a source that includes a header of a layer above its own,
# or beside it, does not compile.
#
# Headers are named from the source root ("capture/capture_mode.h"), so no target gets the
# source root as an include folder. Each layer's headers are shown to the compiler through a
# folder of the build that holds only that layer: build/layers/<layer>/<folder> links to the
# layer's folder, and for runtime/, which holds two layers of its own below it, each of its
# own headers is linked one by one.

set(moyuan_layers_root ${PROJECT_BINARY_DIR}/layers)
# The folders of the layers, as tools/check_includes.py names them.
set(MOYUAN_LAYER_FOLDERS entry app forms capture storage state runtime/win32 runtime/portable
    runtime pictures)

# Makes TARGET's layer FOLDER ("capture", "runtime/win32") visible to TARGET and to whatever
# links it.
function(moyuan_layer_headers target folder)
  string(REPLACE "/" "_" name ${folder})
  set(view ${moyuan_layers_root}/${name})
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  file(REMOVE_RECURSE ${view})
  # Subfolders that are layers of their own stay out of the view.
  set(whole TRUE)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${source} ${source}/*)
  foreach(sub IN LISTS entries)
    if(IS_DIRECTORY ${source}/${sub} AND "${folder}/${sub}" IN_LIST MOYUAN_LAYER_FOLDERS)
      set(whole FALSE)
    endif()
  endforeach()
  if(whole)
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${view}/${parent})
    file(CREATE_LINK ${source} ${view}/${folder} RESULT failed SYMBOLIC)
  else()
    # A new header here is linked at the next build: the glob reruns the configure step.
    file(MAKE_DIRECTORY ${view}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${source}
         ${source}/*.h ${source}/*.hpp ${source}/*.inl)
    set(failed 0)
    foreach(header IN LISTS headers)
      file(CREATE_LINK ${source}/${header} ${view}/${folder}/${header} RESULT result SYMBOLIC)
      if(result)
        set(failed ${result})
      endif()
    endforeach()
  endif()
  if(failed)
    # Where no symbolic link can be made (a Windows account without the right), the layer
    # sees every header and only tools/check_includes.py keeps the rule.
    message(WARNING "No symbolic link for the ${folder}/ layer's headers (${failed}): "
                    "the build cannot refuse an include against the layers here")
    set(view ${PROJECT_SOURCE_DIR})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()

# What the tests, benchmarks and helpers outside the layers include from: the whole tree.
add_library(moyuan_source_root INTERFACE)
target_include_directories(moyuan_source_root INTERFACE ${PROJECT_SOURCE_DIR})

# Writes build/layer_targets.json once every target is defined: each target of the project
# with its type, its sources (from the source root) and what it links, for
# `tools/check_includes.py --targets` to check against the layers.
macro(moyuan_json_string variable)
  string(REPLACE "\\" "\\\\" ${variable} "${${variable}}")
  string(REPLACE "\"" "\\\"" ${variable} "${${variable}}")
  set(${variable} "\"${${variable}}\"")
endmacro()

function(moyuan_write_layer_targets)
  get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  set(json "{}")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    set(entry "{\"type\": \"${type}\", \"sources\": [], \"links\": []}")
    set(i 0)
    foreach(file IN LISTS sources)
      if(file MATCHES "NOTFOUND$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR} NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${file} NORMALIZE inside)
      if(inside)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      endif()
      moyuan_json_string(file)
      string(JSON entry SET "${entry}" sources ${i} "${file}")
      math(EXPR i "${i} + 1")
    endforeach()
    set(all_links)
    foreach(item IN LISTS links interface_links)
      if(item MATCHES "NOTFOUND$" OR item MATCHES "^::@")
        continue()
      endif()
      # A static library's private links reach its users as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      list(APPEND all_links "${item}")
    endforeach()
    list(REMOVE_DUPLICATES all_links)
    set(i 0)
    foreach(item IN LISTS all_links)
      moyuan_json_string(item)
      string(JSON entry SET "${entry}" links ${i} "${item}")
      math(EXPR i "${i} + 1")
    endforeach()
    string(JSON json SET "${json}" ${target} "${entry}")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layer_targets.json.tmp "${json}\n")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/layer_targets.json.tmp
       ${PROJECT_BINARY_DIR}/layer_targets.json ONLY_IF_DIFFERENT)
  file(REMOVE ${PROJECT_BINARY_DIR}/layer_targets.json.tmp)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL moyuan_write_layer_targets)
