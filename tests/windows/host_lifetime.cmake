# A host that unloads the driver, or exits, with its objects in each state;
# each mode is a process of its own (see host_lifetime.cpp).
add_executable(bwk_host_lifetime windows/host_lifetime.cpp)
target_link_libraries(bwk_host_lifetime PRIVATE bwk_interface)
add_dependencies(bwk_host_lifetime dbexpbwk)
foreach(mode IN ITEMS unload unload-open exit-open)
  add_test(NAME host_lifetime_${mode}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/host_lifetime.sh
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:bwk_host_lifetime>
            dbexpbwk.dll ${PGCLUSTER_DIR}/env ${mode})
  set_tests_properties(host_lifetime_${mode} PROPERTIES
    FIXTURES_REQUIRED pg RESOURCE_LOCK pgserver TIMEOUT 300
    ENVIRONMENT_MODIFICATION "${BWK_WINE_ENVIRONMENT}")
endforeach()
