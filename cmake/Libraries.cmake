# Each folder builds into a library of its own, and each library compiles
# against an include root of its own in the build tree that holds nothing but
# its folder, under the folder's name (build/include/<target>/framework ->
# <source>/framework). The root is exported to whoever links the library, so
# "framework/X.h" resolves exactly where crowdig_framework is linked: an
# include that runs against the layers (ARCHITECTURE.md) fails to compile
# instead of linking by luck. tools/check-layers still covers what a root
# cannot tell apart: the engine core against engine/render and engine/audio
# inside its own folder, and app/'s and the tests' includes.

# crowdig_include_root(<target> <folder> [INTERFACE] [HEADERS h...])
# <folder> is relative to the source root ("engine/render", "tools/dig").
# With HEADERS only those files of the folder are linked, not its sub-folders:
# the engine core gets engine/*.h without engine/render/ and engine/audio/.
function(crowdig_include_root target folder)
  cmake_parse_arguments(ARG "INTERFACE" "" "HEADERS" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  # Rebuilt on every configure, so a header dropped from a list is gone too
  # (REMOVE_RECURSE removes links, never what they point at).
  file(REMOVE_RECURSE "${root}")
  if(ARG_HEADERS)
    file(MAKE_DIRECTORY "${root}/${folder}")
    foreach(header ${ARG_HEADERS})
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}/${header}" "${root}/${folder}/${header}" SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  if(ARG_INTERFACE)
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
