# Cross build of the programs and their toolkit-free tests for 64-bit Windows, on Debian with
# mingw-w64 (the posix threads variant, so that std::thread and std::mutex work):
#   cmake -S . -B build/win64 -G Ninja --toolchain cmake/windows/x86_64-w64-mingw32.cmake
# Everything is linked statically, so that no libstdc++, libgcc or winpthread DLL has to sit
# beside an executable and only Windows' own DLLs are imported. Tests run under Wine through
# scripts/wine-run.sh, the cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VARNOK_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VARNOK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNOK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNOK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VARNOK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes the C++ runtime, libgcc and winpthread into each executable; -s leaves the
# symbols out, which Wine's and Windows' debuggers could not read anyway.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

# Header-only and source-only libraries of the build machine, made usable for the target
# without putting the build machine's /usr/include on the target's include path.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/nlohmann_json)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh)
