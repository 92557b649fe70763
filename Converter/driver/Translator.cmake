# The translator: its options, settings, channels, stage table, preprocessor
# launch and source names (`translatorcore`), TranslatorMain over them and the
# output library (`translator`), and the ecpp-translate tool.
set(translator_dir ${CMAKE_CURRENT_SOURCE_DIR})
add_library(translatorcore STATIC
  ${translator_dir}/TranslatorSettings.cpp
  ${translator_dir}/TranslatorOptions.cpp
  ${translator_dir}/TranslatorStreams.cpp
  ${translator_dir}/TranslatorStages.cpp
  ${translator_dir}/PreprocessorLaunch.cpp
  ${translator_dir}/SourceName.cpp)
target_include_directories(translatorcore PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(translatorcore PUBLIC frontend cpplib platform driver)

if(TARGET output)
  add_library(translator STATIC ${translator_dir}/TranslatorMain.cpp)
  target_link_libraries(translator PUBLIC translatorcore driver output)

  add_executable(ecpp-translate ${translator_dir}/tools/ecpp_translate.cpp)
  target_link_libraries(ecpp-translate PRIVATE translator)
  # The spawned mode looks for ecpp beside the tool.
  add_dependencies(ecpp-translate ecpp)
endif()

if(NORVANE_TESTS)
  add_subdirectory(${translator_dir}/tests/translator ${CMAKE_CURRENT_BINARY_DIR}/tests/translator)
endif()

# Argument files through the splitter and the option parser.
norvane_fuzz(translator_options_fuzz SOURCES ${translator_dir}/fuzz/TranslatorOptionsFuzz.cpp LIBS translatorcore
  SEEDS fuzz/seeds/translator_options CRASHES tests/fuzz-crashes/translator_options)
