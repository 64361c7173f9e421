# The libraries the engine's modules link in a browser build (included by
# platform/engine/CMakeLists.txt). SDL2, SDL2_mixer, zlib, pugixml and libwebp come from
# RAINFOLD_WEB_DEPS (built by platform/web/build_deps.sh from Debian's source packages), with
# stb's and nlohmann-json's headers copied in from Debian's -dev packages. The browser's own
# sources of each module are in the folder of its name beside this file.
set(_deps ${RAINFOLD_WEB_DEPS})
if(NOT EXISTS ${_deps}/lib/libSDL2.a OR NOT EXISTS ${_deps}/lib/libSDL2_mixer.a OR
    NOT EXISTS ${_deps}/lib/libwebpdecoder.a)
  message(FATAL_ERROR "The browser's libraries are not built in ${_deps}: run 'make web'")
endif()

set(ENGINE_SDL ${_deps}/lib/libSDL2_mixer.a ${_deps}/lib/libSDL2.a)
set(ENGINE_PUGIXML ${_deps}/lib/libpugixml.a)
set(ENGINE_ZLIB ${_deps}/lib/libz.a)
set(ENGINE_WEBP ${_deps}/lib/libwebpdemux.a ${_deps}/lib/libwebpdecoder.a)
set(ENGINE_JSON "")
set(ENGINE_THREADS "")
add_library(rf_engine_platform INTERFACE)
target_include_directories(rf_engine_platform SYSTEM INTERFACE ${_deps}/include
  ${_deps}/include/SDL2 ${_deps}/include/stb)
