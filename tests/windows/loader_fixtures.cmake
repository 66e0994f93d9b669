# Fixture DLLs of the loader tests: one tiny library, linked three times with
# different version resources (windres), into bin/loader_fixtures/.
set(fixture_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/loader_fixtures)

# name;ProductName;FileDescription;InternalName;ProductVersion
set(loader_fixtures
    "other_release|PostgreSQL|PostgreSQL Access Library|libpq|9.6.24"
    "other_product|PostgreSQL ODBC|PostgreSQL Access Library|libpq|15.18"
    "other_language|PostgreSQL|PostgreSQL Access Library|libpq|15.18")
foreach(fixture IN LISTS loader_fixtures)
  string(REPLACE "|" ";" fields "${fixture}")
  list(GET fields 0 name)
  list(GET fields 1 BWK_PRODUCT_NAME)
  list(GET fields 2 BWK_FILE_DESCRIPTION)
  list(GET fields 3 BWK_INTERNAL_NAME)
  list(GET fields 4 BWK_PRODUCT_VERSION)
  # The strings of "other_language" sit under German (0407), not under
  # United States English (0409), where the loader reads them.
  if(name STREQUAL "other_language")
    set(BWK_TRANSLATION "040704B0")
    set(BWK_LANGUAGE "0x407")
  else()
    set(BWK_TRANSLATION "040904B0")
    set(BWK_LANGUAGE "0x409")
  endif()
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/version_resource.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/loader_fixtures/${name}.rc @ONLY)
  add_library(loader_fixture_${name} SHARED windows/fixture_library.c
              ${CMAKE_CURRENT_BINARY_DIR}/loader_fixtures/${name}.rc)
  set_target_properties(loader_fixture_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${fixture_dir})
  add_dependencies(bwk_unit_tests loader_fixture_${name})
endforeach()

# The same library without any version resource.
add_library(loader_fixture_no_version SHARED windows/fixture_library.c)
set_target_properties(loader_fixture_no_version PROPERTIES
  PREFIX "" OUTPUT_NAME no_version RUNTIME_OUTPUT_DIRECTORY ${fixture_dir})
add_dependencies(bwk_unit_tests loader_fixture_no_version)

# A DLL that imports one which is not there: bwk_absent.dll is built into a
# directory of its own, which no search of the tests reaches.
add_library(loader_fixture_absent SHARED windows/fixture_absent.c)
set_target_properties(loader_fixture_absent PROPERTIES
  PREFIX "" OUTPUT_NAME bwk_absent RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/absent_dll)
add_library(loader_fixture_needs_absent SHARED windows/fixture_needs_absent.c)
target_link_libraries(loader_fixture_needs_absent PRIVATE loader_fixture_absent)
set_target_properties(loader_fixture_needs_absent PROPERTIES
  PREFIX "" OUTPUT_NAME needs_absent RUNTIME_OUTPUT_DIRECTORY ${fixture_dir})
add_dependencies(bwk_unit_tests loader_fixture_needs_absent)
