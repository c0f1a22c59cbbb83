# Installation and the Debian package. The program loads its LED pictures and
# CW recording by bare name from its working directory, so they go into one
# data folder and the menu entry starts the program there (Path=).
include(GNUInstallDirs)

set(QUENLAR_APP_ID org.quenlar.Quenlar)
set(QUENLAR_MAINTAINER "Quenlar developers <dev@quenlar.invalid>")
set(QUENLAR_COPYRIGHT "2026 Quenlar developers")
set(QUENLAR_RELEASE_DATE 2026-12-16)
set(QUENLAR_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 12:00:00 +0000")
# No licence has been granted for Quenlar yet: all rights are reserved. Change
# both together when one is chosen (its SPDX name, its text).
set(QUENLAR_LICENSE LicenseRef-proprietary)
set(QUENLAR_LICENSE_TEXT "All rights reserved.")
set(QUENLAR_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/quenlar)

install(TARGETS quenlar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command-line decoder of CW recordings.
install(TARGETS quenlar-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sound, print, decoder and plot modules, in the program's private library folder.
install(TARGETS quenlar_sound quenlar_print quenlar_decoder quenlar_plot LIBRARY DESTINATION ${QUENLAR_MODULE_DIR})
install(FILES
    ${PROJECT_SOURCE_DIR}/assets/GreenLedRound.bmp
    ${PROJECT_SOURCE_DIR}/assets/RedLedRound.bmp
    ${QUENLAR_RUN_DIR}/RS12_230302cw.Wav
  DESTINATION ${QUENLAR_DATA_SUBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/quenlar.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

# The menu entry and the manual page name the installed program and data
# folder by absolute path. The prefix is only known when installing (cmake
# --install --prefix, or CPack's packaging prefix), so both are written from
# their templates then.
set(QUENLAR_OUT ${PROJECT_BINARY_DIR}/packaging)
install(CODE "
  set(PROJECT_VERSION ${PROJECT_VERSION})
  set(QUENLAR_RELEASE_DATE ${QUENLAR_RELEASE_DATE})
  set(QUENLAR_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quenlar\")
  set(QUENLAR_WORKING_DIR \"\${CMAKE_INSTALL_PREFIX}/${QUENLAR_DATA_SUBDIR}\")
  set(QUENLAR_DATA_DIR \"\${QUENLAR_WORKING_DIR}\")
  set(QUENLAR_MODULE_PATH \"\${CMAKE_INSTALL_PREFIX}/${QUENLAR_MODULE_DIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${QUENLAR_APP_ID}.desktop.in\"
                 \"${QUENLAR_OUT}/${QUENLAR_APP_ID}.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${QUENLAR_OUT}/${QUENLAR_APP_ID}.desktop\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/quenlar.1.in\" \"${QUENLAR_OUT}/quenlar.1\" @ONLY)
  execute_process(COMMAND gzip -9nf \"${QUENLAR_OUT}/quenlar.1\" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
       TYPE FILE FILES \"${QUENLAR_OUT}/quenlar.1.gz\")
")

configure_file(${PROJECT_SOURCE_DIR}/packaging/${QUENLAR_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/packaging/${QUENLAR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QUENLAR_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The command-line decoder's manual page names nothing under the prefix, so
# it is written when configuring.
configure_file(${PROJECT_SOURCE_DIR}/packaging/quenlar-decode.1.in ${PROJECT_BINARY_DIR}/packaging/quenlar-decode.1 @ONLY)
execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/quenlar-decode.1
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/quenlar-decode.1.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/quenlar-decode.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's documentation files: the copyright and a compressed changelog
# (gzip -n, so the package does not change with the time it was built).
set(QUENLAR_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/quenlar)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${QUENLAR_DOC_SUBDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenlar)
set(CPACK_PACKAGE_VENDOR "Quenlar developers")
set(CPACK_PACKAGE_CONTACT "${QUENLAR_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder and translator of the RS 12 and RS 13 CW telemetry beacon")
set(CPACK_PACKAGE_DESCRIPTION
"Quenlar decodes and translates the Morse (CW) telemetry beacon of the
amateur radio satellites RS 12 and RS 13. Its CW decoder reads the beacon's
frames from recordings and live from a receiver, through a sound input or
the UDP audio an SDR program sends (from this computer only, unless the user
lets other computers send). Type a frame, read it from a telemetry text file
or take one that was decoded, and Quenlar shows its engineering values and
states in a window of answers and on a Dashboard with LEDs, which it can
print. The Frames window plots a pass's channels; every frame found is kept
in a frame log, a SQLite database that the Frames window shows. The
command quenlar-decode decodes recordings and UDP audio from the command
line, printing the frames as lines, telemetry records or JSON. Reference
windows give the launch data, the frequency plans and a decoded sample frame
with the CW recording it came from.")
# The package installs where this build was configured to install.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# What strip leaves and Debian's dh_strip would take out.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripNotes.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENLAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows name Arial and MS Sans Serif, which the program maps to
# Liberation Sans.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
