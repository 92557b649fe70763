# Helpers of the IDE's folders.

# The LeakSanitizer suppressions of the Qt tests: Qt's and fontconfig's
# process-lifetime caches, nothing of our own.
set(IDE_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan-qt.supp)

# ide_qt_target(<target>): a target that uses Qt (moc on).
function(ide_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# ide_qt_test(<name> SOURCES <files...> LIBS <targets...>)
# A Qt Test program run on the offscreen platform, registered with CTest;
# it finds its fixtures under NORVANE_SOURCE_DIR (compiled in).
function(ide_qt_test name)
  if(NOT NORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  ide_qt_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE NORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${IDE_LSAN_SUPPRESSIONS}:print_suppressions=0")
endfunction()

# ide_xvfb_test(<name> COMMAND <program> <args...>)
# A test run under a real X server of its own (xvfb-run -a), with a time
# limit so that a hanging program cannot hold the run.
function(ide_xvfb_test name)
  if(NOT NORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name}
    COMMAND timeout -k 10 100 xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT 150
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${IDE_LSAN_SUPPRESSIONS}:print_suppressions=0")
endfunction()
