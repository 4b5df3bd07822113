# The desktop install and the Debian package. Layout under the prefix:
#   bin/pricora, bin/pricorah, bin/tender-tool
#   share/pricora/texts/*.txt          (texts/CMakeLists.txt)
#   share/pricora/examples/*.lrm|.lmx  (examples/CMakeLists.txt)
#   share/applications/pricora.desktop, pricorah.desktop
#   share/mime/packages/pricora.xml    (application/x-pricora-tender, *.lrm)
#   share/icons/hicolor/NxN/{apps,mimetypes}/
# The programs find their texts from their own folder: bin/texts in a build,
# bin/<PRICORA_DATA_FROM_BIN>/texts once installed (src/shell/catalogue_path.h).
include(GNUInstallDirs)

# The sanitizer and fuzzing builds are never installed.
if(PRICORA_SANITIZE)
  return()
endif()

set(PRICORA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pricora)
file(RELATIVE_PATH data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/pricora)
if(NOT data_from_bin STREQUAL "../share/pricora")
  target_compile_definitions(pricora_shell PRIVATE PRICORA_DATA_FROM_BIN="${data_from_bin}")
endif()

foreach(program pricora pricorah tender-tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/pricora.desktop ${desktop}/pricorah.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/pricora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME pricora.xml)

# Icons are drawn at build time for each size of the icon theme.
add_executable(pricora_draw_icons ${desktop}/draw_icons.cpp)
target_link_libraries(pricora_draw_icons PRIVATE Qt6::Gui)
set(icons_dir ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${icons_dir}/hicolor/256x256/apps/pricora.png
  COMMAND pricora_draw_icons ${icons_dir}
  DEPENDS pricora_draw_icons
  COMMENT "Drawing the desktop icons")
add_custom_target(pricora_icons ALL DEPENDS ${icons_dir}/hicolor/256x256/apps/pricora.png)
install(DIRECTORY ${icons_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The Debian package: `cpack -G DEB` in the build folder, or the package
# target. Dependencies are named, not computed, so that the package says
# what a fresh Debian 12 must bring (Qt's platform plugins and the fonts are
# no shared-library dependency and would be missed otherwise).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pricora)
set(CPACK_PACKAGE_VENDOR "Pricora maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price construction tenders and submit the bid")
set(CPACK_PACKAGE_DESCRIPTION
    "Pricora is a desktop program for bidders who price construction tenders.
The bidder opens the tender file the issuer handed out, enters unit
prices, sets discounts, watches the totals, submits the bid and prints
the priced bill of quantities with its summary, on paper or as PDF.
Two editions: pricora (English) and pricorah (Hebrew, right to left).
tender-tool makes and checks tender files, imports bills of quantities
from FIEBDC-3, GAEB DA XML and CSV, and exports priced bids.")
set(CPACK_PACKAGE_CONTACT "Pricora maintainers <maintainers@pricora.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pricora maintainers <maintainers@pricora.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The versions are what dpkg-shlibdeps finds for the programs on Debian 12.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), \
libqt6core6 (>= 6.4.0), libqt6gui6 (>= 6.4.0), libqt6widgets6 (>= 6.4.0), \
libqt6printsupport6 (>= 6.4.0), libqt6network6 (>= 6.4.0), qt6-qpa-plugins (>= 6.4.0), \
libsqlite3-0 (>= 3.20.0), libxlsxwriter4 (>= 1.1.4), fonts-liberation2, fonts-urw-base35, culmus")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${desktop}/postinst ${desktop}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
