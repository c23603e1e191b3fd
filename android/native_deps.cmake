# Included by the top-level CMakeLists.txt when the NDK builds it (Gradle's externalNativeBuild):
# the native libraries the game links, built for each ABI and installed under
# ${CROWDRUN_ANDROID_PREFIX}/<abi>: SDL2, SDL2_mixer, libepoxy, Dear ImGui, stb, nlohmann_json,
# SQLite, libcurl and libjpeg-turbo, each with its pkg-config or CMake package files.
if(NOT CROWDRUN_ANDROID_PREFIX)
  message(FATAL_ERROR "CROWDRUN_ANDROID_PREFIX is not set (android/gradle.properties: crowdrun.androidPrefix)")
endif()
set(CROWDRUN_ANDROID_ABI_PREFIX ${CROWDRUN_ANDROID_PREFIX}/${ANDROID_ABI})
if(NOT EXISTS ${CROWDRUN_ANDROID_ABI_PREFIX})
  message(FATAL_ERROR "no native libraries for ${ANDROID_ABI} in ${CROWDRUN_ANDROID_ABI_PREFIX} (see README.md)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${CROWDRUN_ANDROID_ABI_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${CROWDRUN_ANDROID_ABI_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR}
  "${CROWDRUN_ANDROID_ABI_PREFIX}/lib/pkgconfig:${CROWDRUN_ANDROID_ABI_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CROWDRUN_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(CROWDRUN_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# Gradle packs the shared libraries in the library output folder; the prefix's own (libSDL2.so,
# libSDL2_mixer.so, ...) go there beside libmain.so.
file(GLOB CROWDRUN_ANDROID_SHARED_LIBS ${CROWDRUN_ANDROID_ABI_PREFIX}/lib/*.so)
if(CROWDRUN_ANDROID_SHARED_LIBS AND CMAKE_LIBRARY_OUTPUT_DIRECTORY)
  file(COPY ${CROWDRUN_ANDROID_SHARED_LIBS} DESTINATION ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endif()
