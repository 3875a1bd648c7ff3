# GCC 12 at -O3 reports an overlapping copy of exabytes inside libstdc++ for
# `"text" + std::string(...)` and for a one-letter literal assigned to a
# std::string: a known false positive of that compiler (-Wrestrict). The
# sources below still hold the pattern; with warnings as errors their warning
# is kept as a warning rather than an error, in the Release configuration on
# GCC 12 only. Appending the pieces one by one avoids it, and a file leaves
# this list once it does so.
set(schemagen_gcc12_restrict_sources
  setup_startup setup/startup/ResponseWriter.cpp
  startup_tests tests/startup/SaveAnswersTest.cpp)

if(SCHEMAGEN_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  while(schemagen_gcc12_restrict_sources)
    list(POP_FRONT schemagen_gcc12_restrict_sources target source)
    if(TARGET ${target})
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-Wno-error=restrict>")
    endif()
  endwhile()
endif()
