# libpng and zlib. Every build links the same libpng: the static library that
# tools/build-libpng.sh built from Debian's patched source package (the version and cache
# folder in tools/libpng-debian.env) for the target that the presets name. The Windows builds
# link zlib statically: a stock Windows has no zlib1.dll.

set(MOYUAN_LIBPNG_TARGET "" CACHE STRING
    "The target whose libpng tools/build-libpng.sh built: native, x86_64 or i686")
set(MOYUAN_LIBPNG_PREFIX "" CACHE PATH
    "Where that libpng lies, if not in the cache folder of tools/build-libpng.sh")

file(STRINGS ${PROJECT_SOURCE_DIR}/tools/libpng-debian.env libpng_lines
     REGEX "^LIBPNG_(DEBIAN_VERSION|CACHE_FOLDER)=")
foreach(line IN LISTS libpng_lines)
  if(line MATCHES "^LIBPNG_DEBIAN_VERSION=(.*)$")
    set(libpng_debian_version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^LIBPNG_CACHE_FOLDER=(.*)$")
    set(libpng_cache_folder ${CMAKE_MATCH_1})
  endif()
endforeach()

set(libpng_prefix ${MOYUAN_LIBPNG_PREFIX})
if(NOT libpng_prefix AND MOYUAN_LIBPNG_TARGET)
  # Where tools/bootstrap.sh has it built: its cache folder (MOYUAN_DEPS, as the scripts take it).
  if(DEFINED ENV{MOYUAN_DEPS})
    set(libpng_cache $ENV{MOYUAN_DEPS})
  else()
    set(libpng_cache $ENV{HOME}/.cache/moyuan-capture)
  endif()
  set(libpng_prefix ${libpng_cache}/${libpng_cache_folder}/${MOYUAN_LIBPNG_TARGET})
endif()

if(libpng_prefix)
  set(marker ${libpng_prefix}/.built)
  if(EXISTS ${marker})
    file(STRINGS ${marker} built_version LIMIT_COUNT 1)
  endif()
  if(NOT built_version STREQUAL libpng_debian_version)
    message(FATAL_ERROR "No libpng ${libpng_debian_version} in ${libpng_prefix}: "
                        "run tools/bootstrap.sh")
  endif()
  # Named outright, so neither a system libpng nor an earlier configure's choice can win.
  set(PNG_LIBRARY ${libpng_prefix}/lib/libpng16.a CACHE FILEPATH "libpng" FORCE)
  set(PNG_LIBRARY_RELEASE ${PNG_LIBRARY} CACHE FILEPATH "libpng" FORCE)
  set(PNG_LIBRARY_DEBUG PNG_LIBRARY_DEBUG-NOTFOUND CACHE FILEPATH "libpng, debug build" FORCE)
  set(PNG_PNG_INCLUDE_DIR ${libpng_prefix}/include CACHE PATH "png.h" FORCE)
  message(STATUS "libpng ${libpng_debian_version} (Debian's patched source) from ${libpng_prefix}")
else()
  message(WARNING "MOYUAN_LIBPNG_TARGET is not set: linking whatever libpng the system has, "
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
