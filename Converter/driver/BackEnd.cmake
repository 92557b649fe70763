# The back-end tools and libconvert.so.
#
# toolinfo/ holds the three functions the library exports (registry path,
# buffer release, product version) and the PE version reader; the IDE can
# compile that folder in as well. Everything of the compiler library is
# built with hidden visibility; the version script keeps every other symbol
# of the static libraries out of the dynamic table, and -Bsymbolic binds the
# library's own calls of its exported functions inside it, so a program that
# carries its own copies cannot interpose them.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_library(toolinfo STATIC toolinfo/ToolInfo.cpp toolinfo/PeVersion.cpp)
target_include_directories(toolinfo PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(toolinfo PUBLIC platform)

add_library(backendtools STATIC
  BackEndTool.cpp LinkTools.cpp HostTools.cpp EnvPathList.cpp
  ToolProcess.cpp PathNoCase.cpp KeilCheck.cpp
  Compiler8051.cpp KeilCompilers.cpp KeilMessages.cpp ListingMerge.cpp KeilLinkTools.cpp CXATools.cpp)
target_include_directories(backendtools PUBLIC ${CMAKE_SOURCE_DIR})
# The C51-family compilers add their message lines to the front end's
# message list.
target_link_libraries(backendtools PUBLIC toolinfo platform frontend)

# The library compiles the exported functions itself and carries the whole
# of the compiler's static libraries, referenced or not.
# The translator tool calls TranslatorMain of the translator library.
if(TARGET translator)
  target_sources(backendtools PRIVATE TranslatorTool.cpp)
  target_link_libraries(backendtools PUBLIC translator)
endif()

# The compile driver over the tools and the translator: Converter, the
# directive table, the inputs and the entry points Convert and GetErrInfo.
# FixLines comes from the rewriter's libunfurl.so.
if(TARGET translator)
  add_library(compiledriver STATIC
    Converter.cpp ConverterDirectives.cpp ConverterInputs.cpp DriverPaths.cpp Convert.cpp)
  target_include_directories(compiledriver PUBLIC ${CMAKE_SOURCE_DIR})
  # backendtools is not named here: libconvert.so takes both archives whole,
  # and CMake allows one link feature per item; programs that link the
  # driver name backendtools after it.
  target_link_libraries(compiledriver PUBLIC translator unfurl)
endif()

add_library(convert SHARED toolinfo/ToolInfo.cpp toolinfo/PeVersion.cpp)
target_include_directories(convert PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(convert PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,backendtools>" platform)
# The compiler's other static libraries are reached through backendtools'
# own links as well; CMake allows one link feature per item, so they are
# taken whole by the linker's own switch, ahead of the normal link items.
set(convert_whole)
foreach(part translator translatorcore driver output semantics frontend cpplib)
  if(TARGET ${part})
    list(APPEND convert_whole $<TARGET_FILE:${part}>)
    add_dependencies(convert ${part})
  endif()
endforeach()
# The driver is taken whole through the link feature as well: as a link
# item a changed archive relinks the library.
if(TARGET compiledriver)
  target_link_libraries(convert PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,compiledriver>" unfurl)
endif()
target_link_options(convert PRIVATE LINKER:--whole-archive ${convert_whole} LINKER:--no-whole-archive)
# -z nodelete: the IDE unloads the library after every compilation, but the
# compiler's pooled singletons are allocated once per load and never freed,
# so every unload that unmapped it would lose them (about 600 KB a load).
# The library stays mapped instead; Convert starts every call from the load
# state itself.
target_link_options(convert PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/convert.map -Wl,-Bsymbolic -Wl,-z,nodelete)
# Every symbol resolved at link time, except in the fuzz tree: clang links
# its sanitizer runtime into programs only, so a shared library there
# leaves the runtime's symbols to the program that loads it.
if(NOT NORVANE_FUZZ)
  target_link_options(convert PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(convert PROPERTIES
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/convert.map)

norvane_fuzz(compiler_output_fuzz SOURCES fuzz/CompilerOutputFuzz.cpp LIBS backendtools
  SEEDS fuzz/seeds/compiler_output CRASHES tests/fuzz-crashes/compiler_output)
if(TARGET compiledriver)
  norvane_fuzz(converter_directives_fuzz SOURCES fuzz/ConverterDirectivesFuzz.cpp LIBS compiledriver backendtools
    SEEDS fuzz/seeds/converter_directives CRASHES tests/fuzz-crashes/converter_directives)
endif()
norvane_fuzz(pe_version_fuzz SOURCES fuzz/PeVersionFuzz.cpp LIBS toolinfo
  SEEDS tests/fixtures/pe CRASHES tests/fuzz-crashes/pe_version)

if(NORVANE_TESTS)
  add_subdirectory(tests)
endif()
