# Shared build rules: warnings, sanitizers, and one library target per source folder.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# stb's single-file headers (stb_image, stb_image_write, stb_rect_pack) from Debian's libstb-dev,
# wherever the system keeps them: the engine, the asset compiler and the preview use them.
find_path(RAINFOLD_STB_INCLUDE_DIR stb_image.h stb_image_write.h stb_rect_pack.h
  PATH_SUFFIXES stb REQUIRED)
add_library(rainfold_stb INTERFACE)
target_include_directories(rainfold_stb SYSTEM INTERFACE ${RAINFOLD_STB_INCLUDE_DIR})

add_library(rainfold_options INTERFACE)
target_compile_options(rainfold_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)
# GCC 12 at -O3 reports std::string concatenations inlined from libstdc++ as overlapping
# copies (-Wrestrict false positives inside <string>), so that one check stays off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(rainfold_options INTERFACE -Wno-restrict)
endif()
if(RAINFOLD_WERROR)
  target_compile_options(rainfold_options INTERFACE -Werror)
endif()
if(RAINFOLD_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

if(RAINFOLD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RAINFOLD_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for libFuzzer in every library, so the fuzzer sees the code it tests, not only
  # the target's own file; the fuzz targets themselves link libFuzzer.
  set(_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -O1 -gline-tables-only)
  add_compile_options(${_fuzz})
  add_link_options(-fsanitize=address,undefined)
endif()

# rainfold_library(<target> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...])
# Builds every .cpp of the calling folder into one static library; sources are
# included from the project root ("game/model/board_entity.h").
function(rainfold_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS} rainfold_options)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# rainfold_tests(<name> LIBS <libs>...): every *_test.cpp of the calling folder
# becomes one GoogleTest executable registered with CTest. Tests run headless,
# with their own data and configuration folders so they never touch a player's saved progress
# or settings, and
# with the log quiet (tests/quiet_log.cpp).
function(rainfold_tests name)
  cmake_parse_arguments(A "" "" "LIBS;ENV" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/quiet_log.cpp)
  target_link_libraries(test_${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main rainfold_options)
  target_compile_definitions(test_${name} PRIVATE
    RAINFOLD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RAINFOLD_ASSET_DIR="${RAINFOLD_ASSET_DIR}"
    RAINFOLD_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  set(_env
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    RAINFOLD_DATA_DIR=${PROJECT_BINARY_DIR}/test-data/${name}
    XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-data/${name}/config
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=print_stacktrace=1
    GTEST_DEATH_TEST_STYLE=threadsafe
    ${A_ENV})
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 600)
  # ENVIRONMENT is a list, which discovery would split into separate properties (leaving only
  # its first entry set), so it is set on the discovered tests by a file of our own.
  set(_env_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_environment.cmake)
  file(WRITE ${_env_file}
    "if(test_${name}_TESTS)\n"
    "  set_tests_properties(\${test_${name}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env_file})
endfunction()

# rainfold_subdirectories(): adds every folder of the calling folder that has a CMakeLists.txt
# (one tool or benchmark a folder).
function(rainfold_subdirectories)
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_d IN LISTS _dirs)
    if(IS_DIRECTORY ${_d} AND EXISTS ${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endfunction()
