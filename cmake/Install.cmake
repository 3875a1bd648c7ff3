# What `cmake --install` puts in place: the two programs in bin/, their
# manual pages in share/man/man1/ and their shell completion. The stand-in
# merge program is a test and demo aid, so it is installed only when asked
# for. The programs carry their help texts and pictures as Qt resources and
# need nothing else at run time.
include(GNUInstallDirs)

option(SCHEMAGEN_INSTALL_MERGE_STAND_IN
  "Also install the stand-in merge program ztdfm (a test and demo aid)" OFF)

install(TARGETS schemagen hashfix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
if(SCHEMAGEN_INSTALL_MERGE_STAND_IN)
  # Never part of the package: a separate component that CPack leaves out.
  install(TARGETS ztdfm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT merge-stand-in)
endif()

# The pages get the program's version filled in and are gzipped as Debian
# wants them; -n keeps the name and time out of the gzip header, so the same
# sources give the same bytes. They are made when the build is configured,
# not built, so that installing needs nothing built but the programs (the
# main job builds only those).
find_program(SCHEMAGEN_GZIP gzip REQUIRED)
set(schemagen_man_pages)
foreach(page schemagen.1 hashfix.1)
  set(page_source ${PROJECT_SOURCE_DIR}/docs/man/${page})
  set(page_built ${PROJECT_BINARY_DIR}/docs/man/${page})
  configure_file(${page_source} ${page_built} @ONLY)
  if(NOT EXISTS ${page_built}.gz OR ${page_built} IS_NEWER_THAN ${page_built}.gz)
    execute_process(COMMAND ${SCHEMAGEN_GZIP} -9 -n -f -k ${page_built} RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress the manual page ${page_built} (${gzip_status})")
    endif()
  endif()
  list(APPEND schemagen_man_pages ${page_built}.gz)
endforeach()
install(FILES ${schemagen_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# Shell completion, where bash-completion and zsh look for a program's own.
foreach(program schemagen hashfix)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/${program}.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program} COMPONENT programs)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/_${program}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT programs)
endforeach()
