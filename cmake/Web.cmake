# The browser build (emcmake cmake ... -DCROWDIG_WEB_DEPS=<prefix>): the C
# libraries come from tools/web-deps, built from Debian's sources, and the
# header-only ones from the Debian packages on the build machine. Each gets
# the target name the native build gets from find_package, so the folders'
# own CMakeLists stay the same.
if(NOT CROWDIG_WEB_DEPS OR NOT EXISTS "${CROWDIG_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "CROWDIG_WEB_DEPS must name the prefix tools/web-deps builds (no libSDL2.a in '${CROWDIG_WEB_DEPS}'); run tools/web")
endif()
set(CROWDIG_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(CROWDIG_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# The system's /usr/include holds glibc's headers too, so only the
# header-only libraries are linked into a folder of their own.
set(_sysinc "${CMAKE_BINARY_DIR}/sysinc")
file(MAKE_DIRECTORY "${_sysinc}")
foreach(dir nlohmann glm stb CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the packages of tools/web-packages.txt (tools/setup web)")
  endif()
  if(NOT EXISTS "${_sysinc}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${_sysinc}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(crowdig_web_lib name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE})
  endif()
  if(ARG_LINK)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()
set(_inc "${CROWDIG_WEB_DEPS}/include")
set(_lib "${CROWDIG_WEB_DEPS}/lib")
crowdig_web_lib(nlohmann_json::nlohmann_json INCLUDE "${_sysinc}")
crowdig_web_lib(glm::glm INCLUDE "${_sysinc}")
crowdig_web_lib(CLI11::CLI11 INCLUDE "${_sysinc}")
crowdig_web_lib(SQLite::SQLite3 INCLUDE "${_inc}" LINK "${_lib}/libsqlite3.a")
crowdig_web_lib(SDL2::SDL2 INCLUDE "${_inc}" "${_inc}/SDL2" LINK "${_lib}/libSDL2.a")
crowdig_web_lib(SDL2_ttf::SDL2_ttf INCLUDE "${_inc}" "${_inc}/SDL2" LINK "${_lib}/libSDL2_ttf.a" "${_lib}/libfreetype.a")
crowdig_web_lib(PkgConfig::CLIPPER INCLUDE "${_inc}" "${_inc}/polyclipping" LINK "${_lib}/libpolyclipping.a")
# WebGL2 and the browser's EGL come with emscripten itself.
crowdig_web_lib(PkgConfig::EGL)
crowdig_web_lib(PkgConfig::GLESV2)

# Exceptions carry scene and save errors to where they are reported, as on
# the desktop; emscripten turns catching off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its libc++ keeps the coroutine library under <experimental/> (see
# engine/Coroutine.h); clang warns about that on every routine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
