# The Windows programs carry the version record as a version resource:
# major.minor.0.revision, the legal notice the about box shows, the maker and
# the product: the version record (SCHEMAGEN_VERSION, SCHEMAGEN_LEGAL_COPYRIGHT)
# and the names below.
#
#   schemagen_version_resource(<target> DESCRIPTION <text>)
set(SCHEMAGEN_COMPANY_NAME "Zentrik Software")
set(SCHEMAGEN_PRODUCT_NAME "Zentrik Database Setup")

set(SCHEMAGEN_RECORD_VERSION
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.${PROJECT_VERSION_PATCH}")

function(schemagen_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set(SCHEMAGEN_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
  set(SCHEMAGEN_VERSION_MINOR ${PROJECT_VERSION_MINOR})
  set(SCHEMAGEN_VERSION_REVISION ${PROJECT_VERSION_PATCH})
  set(SCHEMAGEN_RESOURCE_NAME ${target})
  set(SCHEMAGEN_RESOURCE_FILE ${target}.exe)
  set(SCHEMAGEN_RESOURCE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
