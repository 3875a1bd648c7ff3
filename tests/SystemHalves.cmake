# cmake -DSOURCE_DIR=<repository> -P SystemHalves.cmake
# Fails when a source of schemagen's libraries or of hashfix's filter outside
# their posix/ and win32/ halves asks which system it is built for, or
# includes <windows.h>: what one system needs lives in its half, which the
# build chooses. Left out: the Qt renderer, which is one system's, and
# hashfix's program start, whose help text gives its system's own examples.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/setup/*.cpp ${SOURCE_DIR}/setup/*.h
  ${SOURCE_DIR}/filter/*.cpp ${SOURCE_DIR}/filter/*.h ${SOURCE_DIR}/filter/*.inc)
set(found)
foreach(source IN LISTS sources)
  if(source MATCHES "/(posix|win32)/" OR source MATCHES "^setup/ui/qt/" OR source MATCHES "^filter/app/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines
    REGEX "(#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__MINGW|__unix__|__linux__|__APPLE__|_POSIX_VERSION))|#[ \t]*include[ \t]*<windows\\.h>")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "These shared sources tell the systems apart; move what differs into their posix/ and win32/ halves:${found}")
endif()
