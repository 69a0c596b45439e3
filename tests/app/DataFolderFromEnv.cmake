cmake_minimum_required(VERSION 3.25)
# Where a played game keeps its data, by XDG_DATA_HOME: each row runs the
# game (no display, so it stops after opening its data folder) and checks that
# the store is in the expected folder. -DCROWDIG, -DWORK.
# Each row: name|XDG_DATA_HOME (UNSET: not set)|folder under WORK
set(rows
  "set|${WORK}/xdg|xdg/crowdig"
  "empty|EMPTY|home/.local/share/crowdig"
  "unset|UNSET|home/.local/share/crowdig")
unset(ENV{CROWDIG_DATA_DIR})
set(ENV{SDL_VIDEODRIVER} dummy)
foreach(row ${rows})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 xdg)
  list(GET row 2 expected)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/home)
  # set(ENV{X} "") would unset it; cmake -E env sets it to the empty string.
  if(xdg STREQUAL "UNSET")
    set(env --unset=XDG_DATA_HOME)
  elseif(xdg STREQUAL "EMPTY")
    set(env XDG_DATA_HOME=)
  else()
    set(env XDG_DATA_HOME=${xdg})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home ${env} ${CROWDIG}
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 3)
    message(FATAL_ERROR "row ${name}: crowdig exit ${rc} (expected 3, no display)\n${err}")
  endif()
  if(NOT EXISTS ${WORK}/${expected}/prefs.sqlite3)
    file(GLOB_RECURSE found RELATIVE ${WORK} ${WORK}/*)
    message(FATAL_ERROR "row ${name}: no prefs.sqlite3 in ${WORK}/${expected}; the folder holds: ${found}")
  endif()
endforeach()
