# Helpers shared by every folder's CMakeLists.txt.

# norvane_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program registered with CTest, one CTest entry per test case.
# NORVANE_SOURCE_DIR, the source tree as a compiled-in string, is where the
# program finds its fixtures, so it runs alike from ctest and from any folder.
function(norvane_test name)
  if(NOT NORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE NORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # GCC 12 warns falsely about std::string operator+ on temporaries in
  # optimised builds (-Wrestrict, fixed in GCC 13); tests use it freely.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# norvane_string_table(<target> <symbol> <table.txt>)
# Compiles a string table (lines "<id> <text>", see platform/tools/embed.cpp)
# into <target> as the function `const platform::StringTable& <symbol>()`.
function(norvane_string_table target symbol table)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND norvane-embed strings ${symbol} ${CMAKE_CURRENT_SOURCE_DIR}/${table} ${out}
    DEPENDS norvane-embed ${CMAKE_CURRENT_SOURCE_DIR}/${table}
    COMMENT "Embedding string table ${table}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# norvane_binary_resource(<target> <symbol> <file>)
# Compiles a file's bytes into <target> as `platform::ByteResource <symbol>()`.
function(norvane_binary_resource target symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND norvane-embed binary ${symbol} ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${out}
    DEPENDS norvane-embed ${CMAKE_CURRENT_SOURCE_DIR}/${file}
    COMMENT "Embedding resource ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# norvane_fuzz(<name> SOURCES <files...> LIBS <targets...> [SEEDS <folder>] [CRASHES <folder>]
#              [DEFINES <compile definitions...>])
# A libFuzzer target <name> (an executable defining LLVMFuzzerTestOneInput);
# DEFINES are given to it and to its replay alike.
# In the fuzz tree (NORVANE_FUZZ) it is linked with libFuzzer and listed, with
# its seed and crash folders, in <build>/fuzz-targets.txt ("name seeds crashes",
# absolute paths, "-" when none), which bench/fuzz/run-all reads. In the test tree the same source is linked with a
# replay main and registered as test <name>_replay over CRASHES (a folder of
# inputs that once crashed or hung the target, relative to this folder), so
# every kept input is run again by ./test.
function(norvane_fuzz name)
  cmake_parse_arguments(F "" "SEEDS;CRASHES" "SOURCES;LIBS;DEFINES" ${ARGN})
  if(NORVANE_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_definitions(${name} PRIVATE ${F_DEFINES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(seeds "-")
    set(crashes "-")
    if(F_SEEDS)
      set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS})
    endif()
    if(F_CRASHES)
      set(crashes ${CMAKE_CURRENT_SOURCE_DIR}/${F_CRASHES})
    endif()
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${name} ${seeds} ${crashes}\n")
  elseif(NORVANE_TESTS AND F_CRASHES)
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/common/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    target_compile_definitions(${name}_replay PRIVATE ${F_DEFINES})
    target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
    add_test(NAME ${name}_replay
      COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/${F_CRASHES})
  endif()
endfunction()
