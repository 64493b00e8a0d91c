# orvello_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [TIMEOUT s])
# One GoogleTest executable per call; each TEST() is registered with CTest on its own.
include(GoogleTest)
find_package(GTest REQUIRED)

function(orvello_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    ORVELLO_BIN_DIR="${ORVELLO_BIN_DIR}"
    ORVELLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVELLO_TEST_TMP="${CMAKE_BINARY_DIR}/testtmp")
  if(NOT T_LABELS)
    set(T_LABELS unlabelled)
  endif()
  # The test environment travels as an `env` launcher: gtest_discover_tests would split a
  # list-valued ENVIRONMENT property at its semicolons and keep only the first entry.
  set(_env
    QT_QPA_PLATFORM=offscreen
    SDL_AUDIODRIVER=dummy
    LC_ALL=C.UTF-8
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
    ASAN_OPTIONS=detect_leaks=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp)
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "env;${_env}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      LABELS "${T_LABELS}")
endfunction()

# orvello_glob_sources(var dir [RECURSE] [EXCLUDE regex])
# Every .cpp in dir, with RECURSE in its subfolders too (re-globbed on each build), so
# that several people can add files to one subsystem without editing the same CMakeLists.txt.
function(orvello_glob_sources var dir)
  cmake_parse_arguments(G "RECURSE" "EXCLUDE" "" ${ARGN})
  if(G_RECURSE)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(G_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${G_EXCLUDE}")
  endif()
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()

# orvello_subsystem(lib [PROGRAM name])
# The subsystem in the calling folder: a static library `lib` of every .cpp of the folder
# and its subfolders but main.cpp (nothing when the folder has no sources yet), and, when
# main.cpp exists, the program `name` built on it into the program folder.
function(orvello_subsystem lib)
  cmake_parse_arguments(S "" "PROGRAM" "" ${ARGN})
  orvello_glob_sources(_core ${CMAKE_CURRENT_SOURCE_DIR} RECURSE EXCLUDE "/main\\.cpp$")
  if(NOT _core)
    return()
  endif()
  add_library(${lib} STATIC ${_core})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC $<TARGET_NAME_IF_EXISTS:orvello_common> orvello_os
    $<TARGET_NAME_IF_EXISTS:orvello_common_ui> $<TARGET_NAME_IF_EXISTS:orvello_gui>)
  if(S_PROGRAM AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${S_PROGRAM} main.cpp)
    target_link_libraries(${S_PROGRAM} PRIVATE ${lib})
  endif()
endfunction()
