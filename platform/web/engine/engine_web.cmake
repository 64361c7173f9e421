# The engine as the browser build makes it (included by platform/engine/CMakeLists.txt).
# SDL2, SDL2_mixer, zlib, pugixml and libwebp come from RAINFOLD_WEB_DEPS (built by
# platform/web/build_deps.sh from Debian's source packages), with stb's and nlohmann-json's
# headers copied in from Debian's -dev packages.
set(_deps ${RAINFOLD_WEB_DEPS})
if(NOT EXISTS ${_deps}/lib/libSDL2.a OR NOT EXISTS ${_deps}/lib/libSDL2_mixer.a OR
    NOT EXISTS ${_deps}/lib/libwebpdecoder.a)
  message(FATAL_ERROR "The browser's libraries are not built in ${_deps}: run 'make web'")
endif()

file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/engine/*.cpp)
# Their browser forms live beside this file.
foreach(_desktop_only system_font.cpp http.cpp choice_box.cpp message_box.cpp frame_loop.cpp
    durable_storage.cpp window_pixels.cpp image_formats.cpp system_box.cpp x11_box.cpp)
  list(REMOVE_ITEM _srcs ${PROJECT_SOURCE_DIR}/platform/engine/${_desktop_only})
endforeach()
file(GLOB _web_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
# The rasteriser's four-pixel kernel in WebAssembly's 128-bit SIMD: Emscripten compiles the
# SSE2 kernel's intrinsics to it, with the same arithmetic (span_kernels_test holds the kernel
# to the plain one's pixels; the browser test compares whole screens with the desktop's).
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/engine/span_sse2.cpp PROPERTIES
  COMPILE_OPTIONS "-msimd128;-msse2")

add_library(rf_engine STATIC ${_srcs} ${_web_srcs})
target_include_directories(rf_engine PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(rf_engine SYSTEM PUBLIC ${_deps}/include ${_deps}/include/SDL2
  ${_deps}/include/stb)
target_link_libraries(rf_engine PUBLIC ${_deps}/lib/libSDL2_mixer.a ${_deps}/lib/libSDL2.a
  ${_deps}/lib/libpugixml.a ${_deps}/lib/libz.a ${_deps}/lib/libwebpdemux.a
  ${_deps}/lib/libwebpdecoder.a PRIVATE rainfold_options)
# The browser's fetch for the HTTP client, and IndexedDB behind the saved-data folder.
target_link_options(rf_engine PUBLIC -sFETCH=1 -lidbfs.js)
