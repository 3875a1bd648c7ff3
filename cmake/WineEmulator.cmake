# The cross-built programs and tests run under Wine's 64-bit loader, through a
# small script in the build folder that gives Wine its quiet settings (no debug
# channels, no Mono or Gecko installer prompts) and the build's own prefix,
# unless the caller chose others. ./build.sh windows keeps that prefix's
# wineserver running for the whole test run, so a test costs no Wine start-up.
find_program(SCHEMAGEN_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT SCHEMAGEN_WINE64)
  find_program(SCHEMAGEN_WINE64 NAMES wine64 wine)
endif()
if(NOT SCHEMAGEN_WINE64)
  message(WARNING "Wine was not found: the Windows tests cannot run here (install wine and wine64)")
  return()
endif()
set(SCHEMAGEN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# Wine's drive Z: is the root of the Linux file system: the tests find the
# sources and the built programs there.
set(SCHEMAGEN_HOST_DRIVE "Z:")
set(schemagen_wine_run ${CMAKE_BINARY_DIR}/wine-run)
file(CONFIGURE OUTPUT ${schemagen_wine_run} @ONLY CONTENT [=[#!/bin/sh
# Runs a Windows program of this build under Wine (made by cmake/WineEmulator.cmake).
: "${WINEPREFIX:=@SCHEMAGEN_WINE_PREFIX@}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
exec "@SCHEMAGEN_WINE64@" "$@"
]=])
file(CHMOD ${schemagen_wine_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${schemagen_wine_run})
