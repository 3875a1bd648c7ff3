# The Debian package: `cpack -G DEB` in a build folder (./build.sh package
# does it in a Release build). It holds what `cmake --install` installs plus
# the two files Debian asks of every package, which a plain install leaves out.
set(SCHEMAGEN_PACKAGE_MAINTAINER "Zentrik Software <setup@zentrik.example>"
  CACHE STRING "The Maintainer field of the Debian package")

# The changelog's newest entry must name the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/debian/changelog schemagen_changelog_head LIMIT_COUNT 1)
if(NOT schemagen_changelog_head MATCHES "^schemagen \\(${SCHEMAGEN_VERSION}\\) ")
  message(FATAL_ERROR "docs/debian/changelog must start with an entry for schemagen (${SCHEMAGEN_VERSION})")
endif()
set(schemagen_changelog_gz ${PROJECT_BINARY_DIR}/docs/debian/changelog.gz)
add_custom_command(
  OUTPUT ${schemagen_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/debian/changelog ${PROJECT_BINARY_DIR}/docs/debian/changelog
  COMMAND ${SCHEMAGEN_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/docs/debian/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/debian/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${schemagen_changelog_gz})
# A native package: the changelog is changelog.gz, not changelog.Debian.gz.
install(FILES ${PROJECT_SOURCE_DIR}/docs/debian/copyright ${schemagen_changelog_gz}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME schemagen)
set(CPACK_PACKAGE_VERSION ${SCHEMAGEN_VERSION})
set(CPACK_PACKAGE_VENDOR "Zentrik Software")
set(CPACK_PACKAGE_CONTACT "${SCHEMAGEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Loadwright setup scripts for a Zentrik product CD, and an SQR filter")
set(CPACK_PACKAGE_DESCRIPTION
  "Two installation utilities of the Zentrik product CD, for the database\n"
  "administrator who creates the databases of the Zentrik applications.\n"
  "\n"
  "schemagen (Zentrik Database Setup) writes one Loadwright setup script for\n"
  "the applications picked from the CD: in its window, or without a display\n"
  "from a response file. The script imports each application's data files\n"
  "with the storage settings of the chosen database platform (SQLBase,\n"
  "DB2/MVS, DB2/UNIX, DB2/400, Oracle, Informix, Sybase or Microsoft SQL\n"
  "Server) and ends with the platform's clean-up SQL and the grants.\n"
  "\n"
  "hashfix copies SQR report sources into an output folder, replacing each #\n"
  "that follows a name character outside quoted text by N, as Informix needs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SCHEMAGEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package from the programs and the Debian files; the stand-in merge
# program (a component of its own) stays out even when it is installed.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs debian)
include(CPack)
