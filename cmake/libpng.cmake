# libpng and zlib. Every build links the same libpng: the static library that
# tools/build-libpng.sh built from Debian's patched source package (the version in
# tools/libpng-debian.env) into MOYUAN_LIBPNG_PREFIX, which the presets name per target.
# The Windows builds link zlib statically: a stock Windows has no zlib1.dll.

set(MOYUAN_LIBPNG_PREFIX "" CACHE PATH
    "Where tools/build-libpng.sh installed libpng for this target (empty: search the system)")

file(STRINGS ${PROJECT_SOURCE_DIR}/tools/libpng-debian.env version_line
     REGEX "^LIBPNG_DEBIAN_VERSION=")
string(REPLACE "LIBPNG_DEBIAN_VERSION=" "" libpng_debian_version "${version_line}")

if(MOYUAN_LIBPNG_PREFIX)
  set(marker ${MOYUAN_LIBPNG_PREFIX}/.built)
  if(EXISTS ${marker})
    file(STRINGS ${marker} built_version LIMIT_COUNT 1)
  endif()
  if(NOT built_version STREQUAL libpng_debian_version)
    message(FATAL_ERROR "No libpng ${libpng_debian_version} in ${MOYUAN_LIBPNG_PREFIX}: "
                        "run tools/bootstrap.sh")
  endif()
  # Named outright, so neither a system libpng nor an earlier configure's choice can win.
  set(PNG_LIBRARY ${MOYUAN_LIBPNG_PREFIX}/lib/libpng16.a CACHE FILEPATH "libpng" FORCE)
  set(PNG_LIBRARY_RELEASE ${PNG_LIBRARY} CACHE FILEPATH "libpng" FORCE)
  set(PNG_LIBRARY_DEBUG PNG_LIBRARY_DEBUG-NOTFOUND CACHE FILEPATH "libpng, debug build" FORCE)
  set(PNG_PNG_INCLUDE_DIR ${MOYUAN_LIBPNG_PREFIX}/include CACHE PATH "png.h" FORCE)
  message(STATUS "libpng ${libpng_debian_version} (Debian's patched source) from ${MOYUAN_LIBPNG_PREFIX}")
else()
  message(WARNING "MOYUAN_LIBPNG_PREFIX is not set: linking whatever libpng the system has, "
                  "not Debian's patched ${libpng_debian_version}")
endif()

if(WIN32 AND NOT MSVC)
  # A full path to the import library libz.dll.a would defeat -static; an earlier configure
  # may have cached one.
  foreach(var ZLIB_LIBRARY ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
    if(${var} MATCHES "\\.dll\\.a$")
      unset(${var} CACHE)
      unset(${var})
    endif()
  endforeach()
  set(ZLIB_USE_STATIC_LIBS ON)
endif()

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)

if(WIN32 AND NOT MSVC AND ZLIB_LIBRARIES MATCHES "\\.dll\\.a")
  message(FATAL_ERROR "zlib would be linked as a DLL (${ZLIB_LIBRARIES}); install libz-mingw-w64-dev")
endif()
