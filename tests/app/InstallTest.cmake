cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and runs the installed game from
# another folder with the build's own data out of reach
# (CROWDIG_IGNORE_BUILTIN_DATA=1): everything it needs must have been installed.
# -DBUILD_DIR, -DPREFIX, -DPNG_COLOURS (the colour counter).
file(REMOVE_RECURSE ${PREFIX})
file(MAKE_DIRECTORY ${PREFIX}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}/usr
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()

set(usr ${PREFIX}/usr)
foreach(f bin/crowdig bin/crowdig-dig
    share/crowdig/assets/scenes/list.json share/crowdig/shaders/lit.vert share/crowdig/shaders/common.glsl
    share/crowdig/fonts/DejaVuSans.ttf share/crowdig/fonts/DejaVuSans-Bold.ttf share/crowdig/fonts/LICENSE.DejaVu
    share/doc/crowdig/LICENSE share/applications/org.crowdig.crowdig.desktop
    share/metainfo/org.crowdig.crowdig.metainfo.xml share/icons/hicolor/scalable/apps/crowdig.svg
    share/man/man6/crowdig.6 share/crowdig/icons/crowdig.png)
  if(NOT EXISTS ${usr}/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

foreach(size 16 32 48 64 128 256)
  if(NOT EXISTS ${usr}/share/icons/hicolor/${size}x${size}/apps/crowdig.png)
    message(FATAL_ERROR "the install has no ${size}x${size} icon")
  endif()
endforeach()

set(ENV{CROWDIG_IGNORE_BUILTIN_DATA} 1)
# Runs the installed game; checks the exit code and that stderr matches.
function(run_installed expect_rc expect_err)
  execute_process(COMMAND ${usr}/bin/crowdig ${ARGN} --data-dir ${PREFIX}/data
    WORKING_DIRECTORY ${PREFIX}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 3 AND err MATCHES "no offscreen GL context")
    message(FATAL_ERROR "${err}")  # the test's skip expression
  endif()
  if(NOT rc EQUAL expect_rc OR NOT err MATCHES "${expect_err}")
    message(FATAL_ERROR "crowdig ${ARGN}: exit ${rc} (expected ${expect_rc}), stdout:\n${out}\nstderr:\n${err}\n"
      "(expected stderr to match: ${expect_err})")
  endif()
endfunction()

run_installed(0 "" --validate)
run_installed(0 "" --screenshot ${PREFIX}/shot.png --frames 30)
execute_process(COMMAND ${PNG_COLOURS} ${PREFIX}/shot.png RESULT_VARIABLE rc OUTPUT_VARIABLE colours
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR colours LESS 16)
  message(FATAL_ERROR "the installed game's screenshot has ${colours} colours: nothing was drawn")
endif()

# Broken installs are refused with what to do, never a blank picture.
file(REMOVE ${usr}/share/crowdig/shaders/ui.frag)
run_installed(1 "shaders/ui.frag.*reinstall crowdig" --screenshot ${PREFIX}/broken.png --frames 2)
file(REMOVE_RECURSE ${usr}/share/crowdig/shaders)
run_installed(1 "cannot find the game's shaders folder .*share/crowdig/shaders.*cmake --install"
  --screenshot ${PREFIX}/broken.png --frames 2)
file(REMOVE_RECURSE ${usr}/share/crowdig/assets)
run_installed(1 "cannot find the game's assets folder .*share/crowdig/assets.*cmake --install" --validate)
if(EXISTS ${PREFIX}/broken.png)
  message(FATAL_ERROR "a broken install still wrote a screenshot")
endif()
