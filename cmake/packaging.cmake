# Installs the program as a desktop program of a freedesktop system and makes its Debian
# package with CPack: the program, its tagger in a private folder, the desktop entry that opens
# zvrdl links, AppStream metainfo, hicolor icons, the manual page and the copyright file.
include(GNUInstallDirs)

set(zavro_pkg_src ${PROJECT_SOURCE_DIR}/packaging/linux)
set(zavro_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${zavro_pkg_out})

install(TARGETS zavro-downloader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds the tagger at ../libexec/zavro-downloader/ from its own folder.
install(TARGETS tagger RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zavro-downloader)
install(FILES ${zavro_pkg_src}/zavro-downloader.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(ZAVRO_RELEASE_DATE "2027-01-03" CACHE STRING "Date of this version's release (metainfo)")
foreach(var ZAVRO_WEB_URL ZAVRO_COMPANY_NAME)
    string(REPLACE "&" "&amp;" value "${${var}}")
    string(REPLACE "<" "&lt;" value "${value}")
    set(${var}_XML "${value}")
endforeach()
set(metainfo_in ${zavro_pkg_src}/zavro-downloader.metainfo.xml.in)
file(READ ${metainfo_in} metainfo)
string(REPLACE "@ZAVRO_WEB_URL@" "${ZAVRO_WEB_URL_XML}" metainfo "${metainfo}")
string(REPLACE "@ZAVRO_COMPANY_NAME@" "${ZAVRO_COMPANY_NAME_XML}" metainfo "${metainfo}")
string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" metainfo "${metainfo}")
string(REPLACE "@ZAVRO_RELEASE_DATE@" "${ZAVRO_RELEASE_DATE}" metainfo "${metainfo}")
file(CONFIGURE OUTPUT ${zavro_pkg_out}/example.zavro.Downloader.metainfo.xml CONTENT "${metainfo}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo_in})
install(FILES ${zavro_pkg_out}/example.zavro.Downloader.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${zavro_pkg_src}/zavro-downloader.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(ZAVRO_RSVG_CONVERT rsvg-convert)
set(zavro_icon_pngs)
if(ZAVRO_RSVG_CONVERT)
    foreach(size 48 128 256)
        set(png ${zavro_pkg_out}/icons/${size}/zavro-downloader.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${zavro_pkg_out}/icons/${size}
            COMMAND ${ZAVRO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${zavro_pkg_src}/zavro-downloader.svg
            DEPENDS ${zavro_pkg_src}/zavro-downloader.svg
            COMMENT "Rendering the ${size} px icon")
        list(APPEND zavro_icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
else()
    message(WARNING "rsvg-convert not found (package librsvg2-bin): the package gets no PNG icons")
endif()

set(man_page ${zavro_pkg_out}/zavro-downloader.1.gz)
add_custom_command(OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:zavro-downloader> -DOUTPUT=${man_page}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS zavro-downloader ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Writing the manual page from the program's options")
add_custom_target(zavro_package_files ALL DEPENDS ${man_page} ${zavro_icon_pngs})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(zavro_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zavro-downloader)
install(FILES ${zavro_pkg_src}/copyright DESTINATION ${zavro_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/fonts/copyright-fonts-manrope.txt
              ${PROJECT_SOURCE_DIR}/src/assets/fonts/copyright-fonts-karla.txt
              ${PROJECT_SOURCE_DIR}/src/assets/fonts/copyright-fonts-inter.txt
        DESTINATION ${zavro_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavro-downloader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${ZAVRO_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Download the music you bought in the Zavro store")
set(CPACK_PACKAGE_DESCRIPTION
    "Takes the store's zvrdl:// purchase links, downloads every album, track and bonus file with\n"
    "resume and retries, converts the tracks with ffmpeg, writes tags and covers and files\n"
    "everything under naming templates. Opens purchase links from the browser.")
set(CPACK_PACKAGE_CONTACT "${ZAVRO_COMPANY_NAME} <support@zavro.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZAVRO_WEB_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the linker cannot see: ffmpeg is run as a program, the QML modules and the SVG plugin are
# loaded at run time, and Japanese needs a CJK font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "ffmpeg, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtquick-layouts, qml6-module-qtquick-dialogs, qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qt6-qpa-plugins, libqt6svg6, fonts-noto-cjk | fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
