# schemagen_library(<name> [NO_SYSTEM_HALF] DEPENDS <libs...>)
# Builds the folder's sources into one static library, with those of its
# posix/ or win32/ half for the system built for (NO_SYSTEM_HALF: a folder
# whose win32/ is a library of its own, as setup/ui's renderer). The
# repository root is the include root, so headers are included as
# "setup/state/SetupState.h".
function(schemagen_library name)
  cmake_parse_arguments(ARG "NO_SYSTEM_HALF" "" "DEPENDS" ${ARGN})
  set(half ${CMAKE_CURRENT_SOURCE_DIR}/${SCHEMAGEN_SYSTEM_HALF}/*.cpp)
  if(ARG_NO_SYSTEM_HALF)
    set(half)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${half})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# The presentation model and the core libraries must build without Qt.
function(schemagen_assert_no_qt name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libs ${name} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(libs ${name} LINK_LIBRARIES)
  endif()
  if(libs)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "Qt")
        message(FATAL_ERROR "${name} must not link Qt (found ${lib})")
      endif()
    endforeach()
  endif()
endfunction()

# schemagen_test(<name> DEPENDS <libs...> [PROPERTIES <test properties...>])
# One test executable per test folder, from every *Test.cpp in it and in its
# posix/ or win32/ subfolder (the tests of one half of the system only).
function(schemagen_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${SCHEMAGEN_SYSTEM_HALF}/*Test.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE SCHEMAGEN_SOURCE_DIR="${SCHEMAGEN_HOST_DRIVE}${PROJECT_SOURCE_DIR}")
  # A parameterized case is listed under the name its test gives it, without
  # GoogleTest's print of the parameter (raw bytes for most structs) behind it.
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
endfunction()
