# What a Windows user downloads, made in <build>/dist: the program file itself, a zip of it with a short
# Chinese readme, and an NSIS installer (`cmake --build <build> --target windows_packages`).
set(XZPD_DIST ${CMAKE_BINARY_DIR}/dist)
set(XZPD_ZIP_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64.zip)
set(XZPD_INSTALLER_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-setup-x64.exe)
find_program(XZPD_MAKENSIS makensis REQUIRED)

# Notepad and every Chinese Windows read the readme as UTF-8 by its byte order mark; lines end in CR LF.
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in ${XZPD_DIST}/zip/README.txt
               @ONLY NEWLINE_STYLE CRLF)

add_custom_command(OUTPUT ${XZPD_DIST}/${PROJECT_NAME}.exe
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:xingzuo-peidui> ${XZPD_DIST}/${PROJECT_NAME}.exe
    DEPENDS xingzuo-peidui
    COMMENT "Copying the program into dist/")

add_custom_command(OUTPUT ${XZPD_DIST}/${XZPD_ZIP_NAME}
    COMMAND ${CMAKE_COMMAND} -E copy ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_DIST}/zip/
    COMMAND ${CMAKE_COMMAND} -E chdir ${XZPD_DIST}/zip
            ${CMAKE_COMMAND} -E tar cf ${XZPD_DIST}/${XZPD_ZIP_NAME} --format=zip ${PROJECT_NAME}.exe README.txt
    DEPENDS ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_DIST}/zip/README.txt
    COMMENT "Making ${XZPD_ZIP_NAME}")

set(XZPD_INSTALLER_SCRIPT ${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi)
add_custom_command(OUTPUT ${XZPD_DIST}/${XZPD_INSTALLER_NAME}
    COMMAND ${XZPD_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${PROJECT_VERSION} -DAPP_ID=${XZPD_APP_ID}
            -DSITE_NAME=${XZPD_SITE_NAME} -DSITE_HOST=${XZPD_SITE_HOST}
            -DPROGRAM=${XZPD_DIST}/${PROJECT_NAME}.exe
            -DICON=${PROJECT_SOURCE_DIR}/resources/windows/xingzuo-peidui.ico
            -DOUTFILE=${XZPD_DIST}/${XZPD_INSTALLER_NAME}
            ${XZPD_INSTALLER_SCRIPT}
    DEPENDS ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_INSTALLER_SCRIPT}
    COMMENT "Making ${XZPD_INSTALLER_NAME}"
    VERBATIM)

add_custom_target(windows_packages ALL
    DEPENDS ${XZPD_DIST}/${XZPD_ZIP_NAME} ${XZPD_DIST}/${XZPD_INSTALLER_NAME})
