# cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
#       -DSCHEMAGEN=<built program> -DHASHFIX=<built program> -DBUILD_DIR=<their build folder>
#       -P InstallAfterThePrograms.cmake
# Configures a fresh build of the source, puts the built programs where that
# build would make them (as the main job builds nothing else), and installs
# it: the install must succeed and lay down exactly the programs, their
# manual pages and their shell completion.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
          -DSCHEMAGEN_BUILD_TESTS=OFF -DSCHEMAGEN_BUILD_BENCHMARKS=OFF
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring a fresh build failed (${status}):\n${errors}")
endif()
foreach(program ${SCHEMAGEN} ${HASHFIX})
  file(RELATIVE_PATH relative ${BUILD_DIR} ${program})
  get_filename_component(folder ${WORK_DIR}/build/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${program} ${WORK_DIR}/build/${relative} COPY_ON_ERROR)
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${WORK_DIR}/root
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing after building the programs alone failed (${status}):\n${errors}")
endif()
file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/root ${WORK_DIR}/root/*)
list(SORT installed)
set(expected
  bin/hashfix
  bin/schemagen
  share/bash-completion/completions/hashfix
  share/bash-completion/completions/schemagen
  share/man/man1/hashfix.1.gz
  share/man/man1/schemagen.1.gz
  share/zsh/vendor-completions/_hashfix
  share/zsh/vendor-completions/_schemagen)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  message(FATAL_ERROR "the install laid down other files than expected:\n  ${installed}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
