# Cross-builds 32-bit Windows binaries (PE32, i386) with Debian's mingw-w64:
#
#   cmake -S . -B build-win32 \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
#
# The compilers are the posix-threads variant: GCC 12's std::thread, std::mutex
# and std::call_once exist only there (the win32 variant lacks them). The C++
# runtime, libgcc and winpthread are linked statically, so what comes out
# imports only system DLLs and a host needs nothing beside it.
#
# Programs built here run under Wine: CMAKE_CROSSCOMPILING_EMULATOR is
# scripts/wine-run, so ctest, gtest_discover_tests and add_test(NAME ...
# COMMAND target) start them through it, in the project's private Wine prefix.
#
# GoogleTest is built from Debian's sources (package googletest) with this same
# compiler: a project adds
#
#   add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
#
# and links GTest::gtest / GTest::gtest_main (see tests/windows/CMakeLists.txt).
# The distribution's libgtest.a is an ELF archive for Linux and cannot be used.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(BWK_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${BWK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BWK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BWK_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${BWK_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${BWK_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${BWK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static makes the driver pick the static archives of libgcc, libstdc++ and
# winpthread (the system DLLs are still reached through their import
# libraries). Unlike "-Wl,--whole-archive -lwinpthread", it pulls in only the
# winpthread objects that are used, and none of winpthread's symbols end up
# exported from a DLL that names its exports.
set(BWK_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${BWK_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${BWK_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${BWK_MINGW_STATIC_RUNTIME}")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
