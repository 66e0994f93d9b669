# What a release carries beside the code: the project's version inside the
# files it builds, the install layout, and the Debian package.
#
#   libdbexpbwk.so, dbexpbwk.dll  "@(#)dbexpbwk VERSION" as text in the file
#   dbexpbwk.dll, dbxsql.exe      a version resource (cmake/version.rc.in)
#   cmake --install               lib/ the library, bin/ dbxsql, include/ the
#                                 interface headers, libexec/dbexpbwk/
#                                 pgcluster (dbxsql's throwaway server),
#                                 share/doc/dbexpbwk/ the documents
#
# tools/package builds with BWK_PACKAGE_BUILD=ON and CMAKE_BUILD_TYPE
# RelWithDebInfo, optimised as the tests run (GCC 12's -O3 of Release warns
# falsely on std::string concatenation, -Wrestrict): debug information that
# it moves into a separate archive before
# stripping, none of the build machine's paths in what the compiler writes
# (-ffile-prefix-map) and no link time in a Windows file's header, so that
# two builds of one commit, in two places, give the same files.

set(BWK_PRODUCT_NAME "dbexpbwk")
set(BWK_COPYRIGHT_HOLDER "The dbexpbwk authors")
set(BWK_COPYRIGHT "Copyright (c) 2026 ${BWK_COPYRIGHT_HOLDER}; MIT licence")

option(BWK_PACKAGE_BUILD "Build the files of a release package (tools/package)" OFF)
if(BWK_PACKAGE_BUILD)
  # Without a trailing slash, so the compile directory itself is mapped
  # too; the build tree is inside the source tree, and the last map that
  # matches a path wins.
  add_compile_options(-g -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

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

# The install layout, once every target exists (the Linux packages are laid
# out by it; the Windows zip is one flat folder, see tools/package).
macro(bwk_release_install)
  # The file names hosts load stay libdbexpbwk.so and
  # dbexpbwk.dll; on Windows the DLLs sit beside the programs in bin/, where
  # the system looks for them.
  set(BWK_DOC_DIR share/doc/dbexpbwk)
  install(TARGETS dbexpbwk LIBRARY DESTINATION lib RUNTIME DESTINATION bin)
  file(GLOB BWK_PUBLIC_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/*.h
       ${CMAKE_SOURCE_DIR}/include/*.pas)
  install(FILES ${BWK_PUBLIC_HEADERS} DESTINATION include)
  install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${BWK_DOC_DIR})
  install(DIRECTORY docs/ DESTINATION ${BWK_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md")
  if(BWK_TOOLS)
    install(TARGETS dbxsql RUNTIME DESTINATION bin)
    if(NOT WIN32)
      install(PROGRAMS tools/pgcluster DESTINATION libexec/dbexpbwk)
    endif()
  endif()

endmacro()
