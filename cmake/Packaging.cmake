# The Debian package: `cpack -G DEB` in the build folder makes xingzuo-peidui_<version>_<arch>.deb from
# what `cmake --install` puts under /usr. The libraries the program links come from dpkg-shlibdeps.
if(XZPD_BUILD_UI AND WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
    return()
endif()
if(NOT XZPD_BUILD_UI OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()  # nothing to package without the window; and a .deb is for Debian and its kin
endif()

include(GNUInstallDirs)
set(XZPD_MAINTAINER "星座配对 developers <maintainers@example.com>")
find_program(XZPD_GZIP gzip REQUIRED)

# Debian wants the licence as /usr/share/doc/<package>/copyright, in its machine-readable form.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE XZPD_LICENSE)
if(NOT XZPD_LICENSE MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
endif()
set(XZPD_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" XZPD_LICENSE_TERMS)
string(REPLACE "\n\n" "\n.\n" XZPD_LICENSE_TERMS "${XZPD_LICENSE_TERMS}")
string(REPLACE "\n" "\n " XZPD_LICENSE_TERMS "${XZPD_LICENSE_TERMS}")
file(CONFIGURE OUTPUT copyright CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${XZPD_MAINTAINER}
Source: https://${XZPD_SITE_HOST}/

Files: *
Copyright: ${XZPD_COPYRIGHT_HOLDER}
License: Expat
 ${XZPD_LICENSE_TERMS}
]])
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# And a changelog. Its one entry is made from this version's release in the AppStream file, the list of
# releases that software centres show, so the two cannot disagree on the date.
file(READ ${PROJECT_SOURCE_DIR}/resources/xingzuo-peidui.metainfo.xml.in XZPD_METAINFO)
if(NOT XZPD_METAINFO MATCHES "<release version=\"@PROJECT_VERSION@\" date=\"([0-9]+-[0-9]+-[0-9]+)\"")
    message(FATAL_ERROR "The AppStream file lists no dated release for this version")
endif()
execute_process(COMMAND date -u -R -d ${CMAKE_MATCH_1} OUTPUT_VARIABLE XZPD_RELEASE_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(CONFIGURE OUTPUT changelog CONTENT [[
${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${XZPD_MAINTAINER}  ${XZPD_RELEASE_DATE}
]])
# -n keeps the time stamp out, so the file is the same every build.
add_custom_command(OUTPUT changelog.gz
    COMMAND ${XZPD_GZIP} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    COMMENT "Compressing the changelog")
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "星座配对 developers")
set(CPACK_PACKAGE_CONTACT "${XZPD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "love-compatibility reading for two sun signs")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program's symbols go into a package of their own, xingzuo-peidui-dbgsym, installed as
# /usr/lib/debug/.build-id/<build id>.debug where debuggers look for them; CPack's DEB generator copies them
# out and then strips the program itself, so CPack must not strip it first.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Both packages are packed again, so that they are the same whatever the umask of the one who builds them,
# and the debug symbols package as Debian wants it.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/RepackDebianPackages.cmake)
# Folders as Debian wants them whatever the umask of the one who builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${XZPD_MAINTAINER}")
# Not "games": Debian keeps that section for programs installed in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${XZPD_SITE_HOST}/")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "星座配对 (Star Sign Match) is a small desktop program in Simplified Chinese
that gives a love-compatibility reading for two people from their sun signs:
type two names, pick each person's sign, press the start button, and the
result list shows the reading for the pair and where to find more on the
maker's website. So far it has readings only where the first person is an
Aquarius, one for each sign of the partner.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: the font the window's texts are drawn in (WenQuanYi Micro Hei, the first the
# window asks for and the one it is tested in; no alternative, which an installed Noto CJK would satisfy
# and leave the window in a font no test saw), Qt's X11 back end, which Qt loads as a plugin at run time
# where dpkg-shlibdeps cannot see it, and Qt's own translations, which put its edit menus into Chinese.
# Wayland's back end and the URL opener are recommended: the window works without them, on X11 and
# without opening the maker's page.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")

include(CPack)
