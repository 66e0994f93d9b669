# The driver's layers, each one folder and one static library. An edge only
# ever points down; configuring fails when a source includes a header of a
# layer it may not use, so a layering mistake is a build error and not a
# review comment.
#
#   driver   the five interface classes and the export
#   session  the server connection, statements, catalogues and caches
#   libpq    finding, checking and loading the client library
#   convert  pure value conversions: no client library, no operating system
#   common   the driver's errors and message table
#   port     the operating-system calls (one half per platform)
#
# The host kit (hostkit/) is no part of the driver: it is what a host of
# the driver shares. It may use the operating-system layer and none of the
# driver's other layers, which may not use it either.
set(BWK_LAYER_USES_driver  driver session libpq convert common port)
set(BWK_LAYER_USES_session session libpq convert common port)
set(BWK_LAYER_USES_libpq   libpq common port)
set(BWK_LAYER_USES_convert convert common)
set(BWK_LAYER_USES_common  common)
set(BWK_LAYER_USES_port    port)
set(BWK_LAYER_USES_hostkit hostkit port)
set(BWK_LAYERS driver session libpq convert common port hostkit)

# Fails configuring when a file of `layer` includes "other/..." for a layer
# `other` that `layer` may not use.
function(bwk_check_layer layer)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/${layer}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
      if(used IN_LIST BWK_LAYERS AND NOT used IN_LIST BWK_LAYER_USES_${layer})
        message(FATAL_ERROR "${file}: the ${layer} layer may not include ${used}/ (${line})")
      endif()
    endforeach()
  endforeach()
endfunction()

foreach(layer IN LISTS BWK_LAYERS)
  bwk_check_layer(${layer})
endforeach()
