# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for arm64 with Debian's cross toolchain (crossbuild-essential-arm64) and the
# arm64 -dev packages installed beside the host's (multiarch): tools/deps.sh cross.
# cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TINTA_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${TINTA_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TINTA_TRIPLET}-g++)
# ccache when there is one, as the host build has it through /usr/local/bin.
find_program(TINTA_CCACHE ccache)
if(TINTA_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${TINTA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TINTA_CCACHE})
endif()

# Libraries and CMake packages from the arm64 multiarch folders; programs from the host.
set(CMAKE_LIBRARY_ARCHITECTURE ${TINTA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Debian's pkg-config for the triplet reads the arm64 .pc files.
set(PKG_CONFIG_EXECUTABLE ${TINTA_TRIPLET}-pkg-config CACHE FILEPATH "")

# The built programs run under qemu-user, for test discovery at build time and for ctest, with
# the loader and libraries of the arm64 libc6 (multiarch, under /). The cross toolchain's own
# loader in /usr/aarch64-linux-gnu is of another glibc release than the libc6:arm64 that the
# libraries bring, and a loader with another release's libc hangs as soon as glib loads a module.
find_program(TINTA_QEMU qemu-aarch64)
if(TINTA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TINTA_QEMU} -L /)
endif()
