cmake_minimum_required(VERSION 3.25)
# Headless runs, screenshots and validation without --data-dir must leave the
# player's folders alone: HOME and XDG_DATA_HOME point into an empty folder
# that has to stay empty, and the temporary folder they used is gone after.
# -DCROWDIG, -DWORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/tmp)
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/home/.local/share)
set(ENV{TMPDIR} ${WORK}/tmp)
unset(ENV{CROWDIG_DATA_DIR})
foreach(run "--headless;--demo;--seconds;2" "--validate" "--screenshot;${WORK}/shot.png;--frames;2")
  execute_process(COMMAND ${CROWDIG} ${run} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc
    OUTPUT_QUIET ERROR_VARIABLE err)
  # Without a GL context the screenshot is refused (3); it still must not touch the folders.
  if(NOT rc EQUAL 0 AND NOT (rc EQUAL 3 AND err MATCHES "no offscreen GL context"))
    message(FATAL_ERROR "crowdig ${run}: exit ${rc}\n${err}")
  endif()
  foreach(dir home tmp)
    file(GLOB_RECURSE left LIST_DIRECTORIES true ${WORK}/${dir}/*)
    if(left)
      message(FATAL_ERROR "crowdig ${run} left files in ${dir}: ${left}")
    endif()
  endforeach()
endforeach()
