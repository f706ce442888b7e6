# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (the posix-threads flavour, which
# Qt's threads and C++ std::thread need). Used both to build Qt for Windows and to build the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(XZPD_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${XZPD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XZPD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${XZPD_MINGW_TRIPLET}-windres)

# Headers, libraries and packages come from the MinGW sysroot (and from prefixes added to the search
# path, such as our Qt for Windows); programs run during the build are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${XZPD_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Hardened like the Linux build, for Qt and the program alike: the stack protector and fortified library
# calls (MinGW-w64's headers implement _FORTIFY_SOURCE on top of libssp, which the static link takes in).
# ASLR with high entropy and NX are the linker's defaults for 64-bit Windows.
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong")
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG -D_FORTIFY_SOURCE=2")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG -D_FORTIFY_SOURCE=2")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fstack-protector-strong")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fstack-protector-strong")
