# Helpers shared by every folder's CMakeLists.txt.

# norvane_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program registered with CTest, one CTest entry per test case.
function(norvane_test name)
  if(NOT NORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # GCC 12 warns falsely about std::string operator+ on temporaries in
  # optimised builds (-Wrestrict, fixed in GCC 13); tests use it freely.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "NORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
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
