# The Windows installer: `cmake --build build-windows --target windows_installer`
# (./build.sh windows-package) makes an MSI with msitools' wixl. It puts
# schemagen.exe and hashfix.exe, stripped, and a plain text copy of each
# manual page into one folder under Program Files (64-bit) and registers an
# uninstall entry; the stand-in merge program stays out. Not part of the
# default build, which needs neither wixl nor groff.
set(SCHEMAGEN_MSI_PRODUCT_NAME "${SCHEMAGEN_PRODUCT_NAME}")
set(SCHEMAGEN_MSI_MANUFACTURER "${SCHEMAGEN_COMPANY_NAME}")
set(SCHEMAGEN_MSI_FOLDER "${SCHEMAGEN_PRODUCT_NAME}")
set(SCHEMAGEN_MSI_COMMENTS "schemagen writes Loadwright setup scripts for a Zentrik product CD; hashfix prepares SQR report sources for Informix.")
# Never change the upgrade code: it is what makes a newer installer replace
# this product. The product code follows from it and the version.
set(SCHEMAGEN_MSI_UPGRADE_CODE "{35AEF464-68C8-4777-A891-F829692C9736}")
string(UUID schemagen_msi_product_uuid NAMESPACE 35AEF464-68C8-4777-A891-F829692C9736
  NAME "${SCHEMAGEN_VERSION}" TYPE SHA1 UPPER)
set(SCHEMAGEN_MSI_PRODUCT_CODE "{${schemagen_msi_product_uuid}}")

find_program(SCHEMAGEN_WIXL wixl)
find_program(SCHEMAGEN_GROFF groff)
set(schemagen_msi_dir ${PROJECT_BINARY_DIR}/packaging/windows)
set(schemagen_msi_stage ${schemagen_msi_dir}/stage)
set(SCHEMAGEN_MSI_FILE ${PROJECT_BINARY_DIR}/schemagen-${SCHEMAGEN_VERSION}-x64.msi)

set(schemagen_msi_programs schemagen hashfix)
set(schemagen_msi_missing)
foreach(program IN LISTS schemagen_msi_programs)
  if(NOT TARGET ${program})
    list(APPEND schemagen_msi_missing ${program}.exe)
  endif()
endforeach()
if(NOT SCHEMAGEN_WIXL)
  list(APPEND schemagen_msi_missing "wixl (Debian's package wixl)")
endif()
if(NOT SCHEMAGEN_GROFF)
  list(APPEND schemagen_msi_missing "groff (Debian's package groff-base)")
endif()
if(schemagen_msi_missing)
  # Said when the installer is asked for, not at every configure.
  list(JOIN schemagen_msi_missing ", " schemagen_msi_missing)
  add_custom_target(windows_installer
    COMMAND ${CMAKE_COMMAND} -E echo "The Windows installer needs what this build lacks: ${schemagen_msi_missing}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(schemagen_msi_inputs)
foreach(program IN LISTS schemagen_msi_programs)
  add_custom_command(
    OUTPUT ${schemagen_msi_stage}/${program}.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${schemagen_msi_stage}
    COMMAND ${CMAKE_STRIP} -o ${schemagen_msi_stage}/${program}.exe $<TARGET_FILE:${program}>
    DEPENDS ${program}
    COMMENT "Stripping ${program}.exe for the installer"
    VERBATIM)
  set(page_source ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
  set(page_built ${schemagen_msi_dir}/${program}.1)
  configure_file(${page_source} ${page_built} @ONLY)
  add_custom_command(
    OUTPUT ${schemagen_msi_stage}/${program}.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${schemagen_msi_stage}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${SCHEMAGEN_GROFF} -DPAGE=${page_built}
            -DOUTPUT=${schemagen_msi_stage}/${program}.txt -P ${CMAKE_CURRENT_LIST_DIR}/RenderManual.cmake
    DEPENDS ${page_built} ${CMAKE_CURRENT_LIST_DIR}/RenderManual.cmake
    COMMENT "Rendering the manual page ${program}.1 as text for the installer"
    VERBATIM)
  list(APPEND schemagen_msi_inputs ${schemagen_msi_stage}/${program}.exe ${schemagen_msi_stage}/${program}.txt)
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/schemagen.wxs.in ${schemagen_msi_dir}/schemagen.wxs @ONLY)
add_custom_command(
  OUTPUT ${SCHEMAGEN_MSI_FILE}
  COMMAND ${SCHEMAGEN_WIXL} --arch x64 -o ${SCHEMAGEN_MSI_FILE} schemagen.wxs
  DEPENDS ${schemagen_msi_dir}/schemagen.wxs ${schemagen_msi_inputs}
  # wixl takes the files' sources relative to its working folder only.
  WORKING_DIRECTORY ${schemagen_msi_dir}
  COMMENT "Building the Windows installer schemagen-${SCHEMAGEN_VERSION}-x64.msi"
  VERBATIM)
add_custom_target(windows_installer DEPENDS ${SCHEMAGEN_MSI_FILE})
