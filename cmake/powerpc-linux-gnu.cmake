# Cross build for 32-bit big-endian PowerPC Linux with Debian's cross compiler; the programs run
# under user-mode emulation. scripts/build be uses it; TAVRINO_TARGET_PREFIX points at the
# libraries that scripts/be-deps built for the target (which builds libFLAC with it too).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(TAVRINO_TARGET_TRIPLE powerpc-linux-gnu)

set(CMAKE_C_COMPILER ${TAVRINO_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TAVRINO_TARGET_TRIPLE}-g++)

set(TAVRINO_TARGET_SYSROOT /usr/${TAVRINO_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${TAVRINO_TARGET_SYSROOT} ${TAVRINO_TARGET_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must not hand the host machine's libraries to the target build.
set(ENV{PKG_CONFIG_LIBDIR} ${TAVRINO_TARGET_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The target's libm, as scripts/be-deps adapted it for the emulator, comes first.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc -L ${TAVRINO_TARGET_SYSROOT} -E LD_LIBRARY_PATH=${TAVRINO_TARGET_PREFIX}/lib)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRINO_TARGET_PREFIX)
# The build the test of the target's byte order and word size expects.
set(TAVRINO_BIG_ENDIAN_TARGET ON)
