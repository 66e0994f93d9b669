# The Pascal host suite (pascal_host_suite.pas and its case units) and the
# record layout check, compiled with Free Pascal in Delphi mode against
# include/dbxpress.pas. Included by tests/CMakeLists.txt for Linux (Debian's
# fpc) and by tests/win32.cmake for Windows (the i386-win32 cross compiler of
# scripts/build-fpc-win32); the caller sets
#
#   BWK_PASCAL_COMPILER   the compiler command
#   BWK_PASCAL_EMULATOR   what runs the programs (empty on Linux)
#   BWK_PASCAL_DRIVER     the driver library the suite loads
#   BWK_PASCAL_RUN_DIR    the directory the programs are made in and run in
#   BWK_PASCAL_ENVIRONMENT  ENVIRONMENT_MODIFICATION of the tests
#
# The suite writes its cases' results to pascal_host_suite.xml in the run
# directory, which tests/run and tests/run_windows count case by case.
set(pascal_source ${CMAKE_CURRENT_SOURCE_DIR}/pascal)
set(pascal_out ${CMAKE_CURRENT_BINARY_DIR}/pascal)
file(GLOB pascal_sources CONFIGURE_DEPENDS ${pascal_source}/*.pas)
set(pascal_flags -Mdelphi -Sew -vewn -Fu${CMAKE_SOURCE_DIR}/include -Fu${pascal_source})

foreach(program IN ITEMS pascal_host_suite record_layout)
  set(exe ${BWK_PASCAL_RUN_DIR}/${program}${CMAKE_EXECUTABLE_SUFFIX})
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pascal_out}/units-${program}
    COMMAND ${BWK_PASCAL_COMPILER} ${pascal_flags} -FU${pascal_out}/units-${program}
            -FE${BWK_PASCAL_RUN_DIR} ${pascal_source}/${program}.pas
    DEPENDS ${pascal_sources} ${CMAKE_SOURCE_DIR}/include/dbxpress.pas
    COMMENT "Compiling the Pascal program ${program}" VERBATIM)
  add_custom_target(bwk_pascal_${program} ALL DEPENDS ${exe})
  set(pascal_${program} ${exe})
endforeach()

add_executable(bwk_record_layout_cpp ${pascal_source}/record_layout.cpp)
target_link_libraries(bwk_record_layout_cpp PRIVATE bwk_interface)

add_test(NAME pascal_record_layout
  COMMAND ${pascal_source}/record_layout.sh $<TARGET_FILE:bwk_record_layout_cpp>
          ${pascal_record_layout} ${BWK_PASCAL_EMULATOR})
add_test(NAME pascal_host_suite
  COMMAND ${BWK_PASCAL_EMULATOR} ${pascal_pascal_host_suite} ${BWK_PASCAL_DRIVER}
          ${PGCLUSTER_DIR}/env pascal_host_suite.xml)
set_tests_properties(pascal_host_suite PROPERTIES
  FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver TIMEOUT 900 WORKING_DIRECTORY ${BWK_PASCAL_RUN_DIR})
if(BWK_PASCAL_ENVIRONMENT)
  set_tests_properties(pascal_record_layout pascal_host_suite PROPERTIES
    ENVIRONMENT_MODIFICATION "${BWK_PASCAL_ENVIRONMENT}")
endif()
