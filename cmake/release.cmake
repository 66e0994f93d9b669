# What a release carries beside the code: the project's version inside the
# files it builds, the install layout, and the Debian package.
#
#   libdbexpbwk.so, dbexpbwk.dll  "@(#)dbexpbwk VERSION" as text in the file
#   dbexpbwk.dll, dbxsql.exe      a version resource (cmake/version.rc.in)
#   cmake --install               lib/ the library, bin/ dbxsql, include/ the
#                                 interface headers, libexec/dbexpbwk/
#                                 pgcluster (dbxsql's throwaway server),
#                                 share/doc/dbexpbwk/ the documents
#   cpack -G DEB                  the same layout under /usr, as a .deb
#
# A Release build keeps the build machine's paths out of what it writes
# (-ffile-prefix-map), so that two builds of one commit in two places give
# the same files; tools/package makes the release packages from it.

set(BWK_PRODUCT_NAME "dbexpbwk")
set(BWK_COPYRIGHT_HOLDER "The dbexpbwk authors")
set(BWK_COPYRIGHT "Copyright (c) 2026 ${BWK_COPYRIGHT_HOLDER}; MIT licence")

add_compile_options(
  "$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
  "$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")

# The version text, compiled into the library.
configure_file(${CMAKE_SOURCE_DIR}/cmake/version_text.c.in
               ${CMAKE_BINARY_DIR}/release/version_text.c @ONLY)

# bwk_version_resource(TARGET FILE_NAME DESCRIPTION): gives a Windows
# target the version resource; does nothing elsewhere.
function(bwk_version_resource target file_name description)
  if(NOT WIN32)
    return()
  endif()
  set(BWK_RC_FILE_NAME ${file_name})
  set(BWK_RC_DESCRIPTION ${description})
  get_filename_component(BWK_RC_INTERNAL_NAME ${file_name} NAME_WE)
  if(file_name MATCHES "\\.dll$")
    set(BWK_RC_FILE_TYPE VFT_DLL)
  else()
    set(BWK_RC_FILE_TYPE VFT_APP)
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in
                 ${CMAKE_BINARY_DIR}/release/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/release/${target}_version.rc)
endfunction()

# The install layout and the Debian package, once every target exists.
macro(bwk_release_install)
  # The file names hosts load stay libdbexpbwk.so and
  # dbexpbwk.dll; on Windows the DLLs sit beside the programs in bin/, where
  # the system looks for them.
  set(BWK_DOC_DIR share/doc/dbexpbwk)
  install(TARGETS dbexpbwk LIBRARY DESTINATION lib RUNTIME DESTINATION bin)
  file(GLOB BWK_PUBLIC_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/*.h
       ${CMAKE_SOURCE_DIR}/include/*.pas)
  install(FILES ${BWK_PUBLIC_HEADERS} DESTINATION include)
  install(FILES README.md CHANGELOG.md LICENSE THIRD-PARTY-NOTICES DESTINATION ${BWK_DOC_DIR})
  install(DIRECTORY docs/ DESTINATION ${BWK_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md")
  if(BWK_TOOLS)
    install(TARGETS dbxsql RUNTIME DESTINATION bin)
    if(NOT WIN32)
      install(PROGRAMS tools/pgcluster DESTINATION libexec/dbexpbwk)
    endif()
  endif()

  # cpack -G DEB in a Linux build tree: the install layout under /usr.
  set(CPACK_PACKAGE_NAME dbexpbwk)
  set(CPACK_PACKAGE_VENDOR "${BWK_COPYRIGHT_HOLDER}")
  set(CPACK_PACKAGE_CONTACT "${BWK_COPYRIGHT_HOLDER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dbExpress driver for PostgreSQL, with the dbxsql shell")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  # The driver loads libpq.so.5 at run time (it is not linked, so the
  # dependency is named here); dbxsql links readline.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpq5, libc6, libstdc++6, libreadline8")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
  set(CPACK_GENERATOR DEB)
  include(CPack)
endmacro()
