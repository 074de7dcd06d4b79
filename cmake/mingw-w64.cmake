# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for Windows with Debian's mingw-w64, for the processor that the toolchain file
# including this one sets in CMAKE_SYSTEM_PROCESSOR: mingw-w64-x86_64.cmake (64-bit) or
# mingw-w64-i686.cmake (32-bit). The posix thread model is the one whose libstdc++ has
# std::thread and std::mutex.

set(CMAKE_SYSTEM_NAME Windows)

set(VARNHOLT_MINGW_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNHOLT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNHOLT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNHOLT_MINGW_TRIPLET}-windres)

# What this builds goes to Windows users, in a Release build (the default there): at -O2
# rather than GCC's -O3, whose larger code buys nothing in programs that wait on disks.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")

# Libraries and headers come from the Windows side (and from CMAKE_PREFIX_PATH, where a
# Windows Qt would be); programs such as moc run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNHOLT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A Qt (or anything else) for Windows named in CMAKE_PREFIX_PATH lies outside that root: let
# the searches look there too.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
