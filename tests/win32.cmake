# The unit suite and the integration suite built for 32-bit Windows and run
# under Wine (the toolchain's emulator, scripts/wine-run), against the same
# throwaway Linux server as the Linux build. Every program start under Wine
# costs seconds, so each suite runs as ONE test process with all its cases;
# ctest shows one result per suite and the output lists the cases.

set(BWK_LIBPQ_DLL "" CACHE FILEPATH "The 32-bit libpq.dll the tests load (scripts/build-libpq-dll)")
if(NOT EXISTS "${BWK_LIBPQ_DLL}")
  message(FATAL_ERROR "set BWK_LIBPQ_DLL to a 32-bit libpq.dll (scripts/build-libpq-dll prints one)")
endif()

# GoogleTest compiled with the cross compiler (Debian's libgtest.a is a Linux
# archive).
set(BWK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BWK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# libpq.dll, and the OpenSSL DLLs built with it, beside the programs and the
# driver: the driver's loader looks there first, and the integration tests
# link it for their side connection.
get_filename_component(libpq_dir "${BWK_LIBPQ_DLL}" DIRECTORY)
file(GLOB libpq_dlls "${libpq_dir}/*.dll")
file(COPY ${libpq_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(BWK_TEST_LIBPQ ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/libpq.dll)

# The environment of every program under Wine: Wine hands the Linux
# environment through, so a client encoding or server options set for the
# harness would reach libpq.dll and the driver. LC_ALL=en_US.UTF-8 makes
# Wine's ANSI code page 1252, whatever the caller's locale.
set(BWK_WINE_ENVIRONMENT
    LC_ALL=set:en_US.UTF-8 PGCLIENTENCODING=unset: PGOPTIONS=unset: PGSERVICE=unset:
    PGSERVICEFILE=unset: PGSYSCONFDIR=unset: PGHOST=unset: PGPORT=unset:
    PGDATABASE=unset: PGUSER=unset: PGPASSWORD=unset: PGTZ=unset: PGDATESTYLE=unset:
    PGSSLMODE=unset: BWK_DRIVER_PATH=unset:)

# Unit tests. Left out here, as they hold the Linux half only:
#   elf_soname_test     ELF files are a Linux format
#   loader_test         the Linux loader's places and soname check, with
#                       dlopen (loader_windows_test is the Windows one)
#   platform_test       the POSIX half of port/ (symbolic links, ":" lists);
#                       platform_windows_test checks the Windows half
file(GLOB unit_sources CONFIGURE_DEPENDS unit/*.cpp)
list(FILTER unit_sources EXCLUDE REGEX "${BWK_OTHER_PLATFORM_SOURCES}")
list(FILTER unit_sources EXCLUDE REGEX "/(elf_soname_test|loader_test|platform_test)\\.cpp$")
add_executable(bwk_unit_tests ${unit_sources})
target_link_libraries(bwk_unit_tests PRIVATE bwk_driver bwk_hostkit GTest::gtest GTest::gmock GTest::gtest_main)

# Fixtures of the loader tests: tiny DLLs with a version resource of another
# release, of another product, and none at all.
enable_language(RC)
include(${CMAKE_CURRENT_SOURCE_DIR}/windows/loader_fixtures.cmake)

# The cases' results also go to bwk_unit_tests.xml beside the program, which
# tests/run_windows counts.
add_test(NAME bwk_unit_tests COMMAND bwk_unit_tests --gtest_output=xml:bwk_unit_tests.xml)
set_tests_properties(bwk_unit_tests PROPERTIES
  WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT}" TIMEOUT 900)

# Integration tests. Left out here, as they only make sense on Linux:
#   libpq_places_test, libpq_refused_test
#                      the Linux loader's places and refusals (ELF fakes,
#                      dlopen); the unit suite's loader_windows_test covers
#                      the Windows loader with its own fixtures
#   metadata_schemas_test, shadow_search_path_test
#                      compare with psql and rerun the test program, through
#                      a POSIX shell (popen)
#   process_stats.cpp  reads /proc; process_stats_windows.cpp replaces it
#   standby_test       a primary, its standby and pgpool-II: nothing of them
#                      is the Windows build's own, and they would add minutes
#                      to the Wine run
# lost_server_test runs here too: its clusters of its own are Linux ones,
# which it starts, stops and restarts through the Linux shell that Wine
# reaches (support/linux_shell_windows.cpp); long_run_test counts handles in
# place of descriptors (support/process_stats_windows.cpp).
set(PGCLUSTER_DIR ${CMAKE_BINARY_DIR}/pgcluster)
file(GLOB integration_sources CONFIGURE_DEPENDS integration/*.cpp support/*.cpp)
list(FILTER integration_sources EXCLUDE REGEX "${BWK_OTHER_PLATFORM_SOURCES}")
list(FILTER integration_sources EXCLUDE REGEX
     "/(libpq_places_test|libpq_refused_test|metadata_schemas_test|shadow_search_path_test|standby_test|process_stats)\\.cpp$")
add_executable(bwk_integration_tests ${integration_sources})
target_include_directories(bwk_integration_tests PRIVATE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/include ${LIBPQ_INCLUDE_DIR})
target_compile_definitions(bwk_integration_tests PRIVATE
  BWK_DRIVER_PATH="dbexpbwk.dll"
  BWK_PGCLUSTER_ENV="${PGCLUSTER_DIR}/env"
  BWK_TLS_CLUSTER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/support/tls_cluster.sh")
# GNU ld links a DLL directly; no import library is needed.
target_link_libraries(bwk_integration_tests PRIVATE bwk_hostkit GTest::gtest GTest::gmock GTest::gtest_main
  ${BWK_TEST_LIBPQ} psapi ws2_32 Threads::Threads)
add_dependencies(bwk_integration_tests dbexpbwk)

add_test(NAME pgcluster_start
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/pgcluster.sh start ${PGCLUSTER_DIR})
add_test(NAME pgcluster_stop
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/pgcluster.sh stop ${PGCLUSTER_DIR})
set_tests_properties(pgcluster_start PROPERTIES FIXTURES_SETUP pg)
set_tests_properties(pgcluster_stop PROPERTIES FIXTURES_CLEANUP pg)

# The shared suite's expected texts are UTF-8, so it runs as a host that
# names UTF-8 as its client encoding; code_page_windows_test removes the
# setting for its own connections, as a host in code page 1252 runs. The
# cases of the two-byte code pages run apart, below.
add_test(NAME bwk_integration_tests
  COMMAND bwk_integration_tests --gtest_output=xml:bwk_integration_tests.xml
          --gtest_filter=-CodePageMarkers.*)
set_tests_properties(bwk_integration_tests PROPERTIES
  FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver
  WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT};PGCLIENTENCODING=set:UTF8" TIMEOUT 1800)

# A host in a code page of two-byte characters, whose second byte may be a
# backslash: code_page_markers_windows_test's cases once more in each, Wine
# in a locale whose ANSI code page it is (Wine takes it from LC_ALL, whether
# or not Linux has the locale generated).
foreach(code_page_locale IN ITEMS 932=ja_JP.UTF-8 936=zh_CN.UTF-8 950=zh_TW.UTF-8)
  string(REPLACE "=" ";" parts ${code_page_locale})
  list(GET parts 0 code_page)
  list(GET parts 1 locale)
  add_test(NAME bwk_code_page_${code_page}
    COMMAND bwk_integration_tests --gtest_filter=CodePageMarkers.*)
  set_tests_properties(bwk_code_page_${code_page} PROPERTIES
    FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 3 tests"
    ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT};LC_ALL=set:${locale}" TIMEOUT 300)
endforeach()

# A host in a process of its own: unloads the driver with FreeLibrary, or
# exits with its objects still open.
include(${CMAKE_CURRENT_SOURCE_DIR}/windows/host_lifetime.cmake)

# The Pascal host suite, compiled with Free Pascal's i386-win32 cross
# compiler (scripts/build-fpc-win32, which tools/build-windows --tests
# passes), runs under Wine beside the driver and libpq.dll. Its connections
# set no client encoding, so the driver asks for the ANSI code page's.
set(BWK_FPC_WIN32 "" CACHE FILEPATH "Free Pascal's i386-win32 compiler command (scripts/build-fpc-win32)")
if(BWK_FPC_WIN32)
  set(BWK_PASCAL_COMPILER ${BWK_FPC_WIN32})
  set(BWK_PASCAL_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(BWK_PASCAL_DRIVER dbexpbwk.dll)
  set(BWK_PASCAL_RUN_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set(BWK_PASCAL_ENVIRONMENT "${BWK_WINE_ENVIRONMENT}")
  include(${CMAKE_CURRENT_SOURCE_DIR}/pascal/pascal.cmake)
  add_dependencies(bwk_pascal_pascal_host_suite dbexpbwk)
endif()

# dbxsql.exe, the shell, run as a user runs it: a few of the Linux scripted
# cases (tests/tools/dbxsql_cases) and a scram login, each a Wine process.
if(TARGET dbxsql)
  add_test(NAME dbxsql_windows
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/dbxsql_wine_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:dbxsql> ${PGCLUSTER_DIR}/env ${CMAKE_CURRENT_SOURCE_DIR}/tools/dbxsql_cases)
  set_tests_properties(dbxsql_windows PROPERTIES
    FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver TIMEOUT 300
    ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT}")
endif()

# dbxsql.exe at a console: Wine runs it in a terminal (tmux), so it reads the
# password and its lines from the console and cancels a statement at Ctrl-C.
if(TARGET dbxsql)
  add_test(NAME dbxsql_windows_console
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/dbxsql_console_wine_test.sh
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dbxsql> ${PGCLUSTER_DIR}/env)
  set_tests_properties(dbxsql_windows_console PROPERTIES
    FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver TIMEOUT 300 SKIP_RETURN_CODE 77
    ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT}")
endif()

# The zip package, unpacked into an empty folder and run from there under
# Wine (tools/package packs this build's files with its libpq.dll).
if(TARGET dbxsql)
  add_test(NAME package_windows
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/windows_package_test.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${BWK_LIBPQ_DLL} ${CMAKE_CROSSCOMPILING_EMULATOR}
            ${PGCLUSTER_DIR}/env)
  set_tests_properties(package_windows PROPERTIES
    FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver TIMEOUT 300
    ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT}")
endif()

# The export and import tables, read on the build machine (dbxsql.exe, too,
# needs only system DLLs).
set(programs_to_check "")
if(TARGET dbxsql)
  set(programs_to_check $<TARGET_FILE:dbxsql>)
endif()
add_test(NAME exports_only_entry_point
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_pe_tables.sh ${CMAKE_OBJDUMP}
          $<TARGET_FILE:dbexpbwk> getSQLDriverPOSTGRESQL ${programs_to_check})
