# The Debian package: `cpack -G DEB` in the build folder makes velora_<version>_<arch>.deb.
#
# Besides what `cmake --install` installs (the program, its desktop entry and the 32x32 icon),
# the package holds the icon at the other sizes that icon themes look for, the scalable icon and
# the manual page. They make the install component "paquete": a plain `cmake --install` leaves
# them out, `cmake --install <build> --component paquete` installs them alone, and the package
# takes both.

include(GNUInstallDirs)

# The icons, rendered from the scalable one (ventana/CMakeLists.txt makes the 32x32 one).
set(velora_archivos_paquete)
foreach(lado 16 22 24 48 64 128 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/iconos/${lado}x${lado}/velora.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/iconos/${lado}x${lado}
    COMMAND velora_icono_png ${PROJECT_SOURCE_DIR}/resources/velora.svg ${png} ${lado}
    DEPENDS velora_icono_png ${PROJECT_SOURCE_DIR}/resources/velora.svg
    COMMENT "Icon at ${lado}x${lado}" VERBATIM)
  list(APPEND velora_archivos_paquete ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps
          COMPONENT paquete EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/velora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT paquete EXCLUDE_FROM_ALL)

# The manual page, compressed without a name or a date so that each build gives the same bytes.
find_program(VELORA_GZIP gzip REQUIRED)
set(pagina ${CMAKE_CURRENT_BINARY_DIR}/man/velora.1)
add_custom_command(
  OUTPUT ${pagina}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/velora.1 ${pagina}
  COMMAND ${VELORA_GZIP} -9nf ${pagina}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/velora.1
  COMMENT "Manual page" VERBATIM)
list(APPEND velora_archivos_paquete ${pagina}.gz)
install(FILES ${pagina}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT paquete EXCLUDE_FROM_ALL)

# The package's changelog, compressed the same way, and its copyright notice.
set(cambios ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
add_custom_command(
  OUTPUT ${cambios}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/changelog ${cambios}
  COMMAND ${VELORA_GZIP} -9nf ${cambios}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/changelog
  COMMENT "Package changelog" VERBATIM)
list(APPEND velora_archivos_paquete ${cambios}.gz)
install(FILES ${cambios}.gz ${PROJECT_SOURCE_DIR}/resources/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT paquete EXCLUDE_FROM_ALL)

add_custom_target(velora_paquete ALL DEPENDS ${velora_archivos_paquete})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Norbatec)
set(CPACK_PACKAGE_CONTACT "Norbatec <soporte@norbatec.es>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control de horas por programa / time tracker")
set(CPACK_PACKAGE_DESCRIPTION
    "Velora lleva una lista de programas (los trabajos que se facturan), con un
precio por hora y un contador de tiempo para cada uno, y da el informe de las
horas trabajadas y su importe. Tiene una ventana y órdenes sin ventana.

Velora keeps a list of jobs to bill, each with a price per hour and a time
meter, and reports the hours worked and the amount to bill. It has a window
(in Spanish) and command-line verbs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.norbatec.es")
# The libraries from the program itself; the window's fonts (ventana/UnidadMenuPrincipal.cpp) by
# hand, since nothing links them; Qt's Spanish texts for its dialogs' buttons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35 | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
# Installed into a staging folder through DESTDIR with the prefix /usr as it will be, so that
# the desktop entry names the program as /usr/bin/velora.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};paquete;/")
include(CPack)
