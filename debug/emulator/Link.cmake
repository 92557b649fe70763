# The host-to-emulator link: CEmuEngine, CTarvelEmu, the clock computations
# and the BINDATA resources, as a static position-independent library that
# libemulator.so links; the virtual emulator, its tests and the tools.

find_package(Threads REQUIRED)

# BINDATA resources: generated images, compiled in as arrays.
add_executable(tarvel-make-images tools/MakeImages.cpp)
target_include_directories(tarvel-make-images PRIVATE ${CMAKE_SOURCE_DIR})
set(EMULINK_IMAGES TarvelEMU TarvelCGEMU TarvelEMUTIG TarvelMON TarvelMONTIG)
set(EMULINK_IMAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/images)
set(EMULINK_IMAGE_FILES)
foreach(image IN LISTS EMULINK_IMAGES)
  list(APPEND EMULINK_IMAGE_FILES ${EMULINK_IMAGE_DIR}/${image}.bin)
endforeach()
add_custom_command(OUTPUT ${EMULINK_IMAGE_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${EMULINK_IMAGE_DIR}
  COMMAND tarvel-make-images ${CMAKE_CURRENT_SOURCE_DIR}/resources/images.txt ${EMULINK_IMAGE_DIR}
  DEPENDS tarvel-make-images ${CMAKE_CURRENT_SOURCE_DIR}/resources/images.txt
  COMMENT "Generating the emulator images")
set(EMULINK_IMAGE_SOURCES)
foreach(image IN LISTS EMULINK_IMAGES)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/Bin${image}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND norvane-embed binary Bin${image} ${EMULINK_IMAGE_DIR}/${image}.bin ${out}
    DEPENDS norvane-embed ${EMULINK_IMAGE_DIR}/${image}.bin
    COMMENT "Embedding resource ${image}")
  list(APPEND EMULINK_IMAGE_SOURCES ${out})
endforeach()

add_library(emulator_link STATIC EmuEngine.cpp TarvelEmu.cpp EmuClock.cpp BinData.cpp ${EMULINK_IMAGE_SOURCES})
set_target_properties(emulator_link PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(emulator_link PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(emulator_link PUBLIC common portwell PRIVATE platform)

# The virtual emulator: the device side of the protocol over a pseudo-terminal.
# The target runs on the simulator over the flat host's opcode table and
# reset values; the chip comes from the chip database.
add_library(tarvel_virtual STATIC tests/virtual/VirtualEmulator.cpp tests/virtual/VirtualTarget.cpp)
target_include_directories(tarvel_virtual PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tarvel_virtual PUBLIC common emulator_link glimmer_flathost ledgerly util Threads::Threads)

add_executable(tarvel-virtual tests/virtual/tarvel_virtual_main.cpp)
target_link_libraries(tarvel-virtual PRIVATE tarvel_virtual)
add_executable(tarvel-noise-relay tests/virtual/tarvel_noise_relay.cpp)
target_link_libraries(tarvel-noise-relay PRIVATE util)
add_executable(tarvel-run tools/tarvel_run.cpp)
target_link_libraries(tarvel-run PRIVATE emulator tarvel_virtual platform)
add_executable(tarvel-link tools/tarvel_link.cpp)
target_link_libraries(tarvel-link PRIVATE emulator_link platform)

# Registered here rather than with norvane_test so every case gets a CTest
# time-out: a wait that never ends fails the case instead of hanging.
if(NORVANE_TESTS)
  add_executable(emulink_tests tests/engine_test.cpp tests/isp_test.cpp tests/clock_test.cpp tests/tools_test.cpp
    tests/target_test.cpp)
  target_link_libraries(emulink_tests PRIVATE emulator_link tarvel_virtual glimmer_s51 platform GTest::gtest GTest::gtest_main)
  target_compile_definitions(emulink_tests PRIVATE NORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    "TARVEL_VIRTUAL=\"$<TARGET_FILE:tarvel-virtual>\"" "TARVEL_LINK=\"$<TARGET_FILE:tarvel-link>\"")
  add_dependencies(emulink_tests tarvel-virtual tarvel-link)
  gtest_discover_tests(emulink_tests DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 240)
endif()

norvane_fuzz(emulink_fuzz SOURCES fuzz/EmuLinkFuzz.cpp LIBS emulator_link
  SEEDS fuzz/seeds/emulink CRASHES tests/fuzz-crashes/emulink)
norvane_fuzz(tarvel_virtual_fuzz SOURCES fuzz/VirtualEmulatorFuzz.cpp LIBS tarvel_virtual
  SEEDS fuzz/seeds/tarvel_virtual CRASHES tests/fuzz-crashes/tarvel_virtual)
