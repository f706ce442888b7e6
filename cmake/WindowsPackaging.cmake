# What a Windows user downloads, made in <build>/dist: the program file itself, a zip of it with a short
# Chinese readme, an NSIS installer, the program's debug symbols in a zip of their own, and SHA256SUMS to
# check them by (`cmake --build <build> --target windows_packages`). Each is the same byte for byte in every build of one commit (SOURCE_DATE_EPOCH set).
set(XZPD_DIST ${CMAKE_BINARY_DIR}/dist)
set(XZPD_ZIP_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64.zip)
set(XZPD_INSTALLER_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-setup-x64.exe)
set(XZPD_SYMBOLS_ZIP_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64-debug.zip)
set(XZPD_SYMBOLS ${XZPD_DIST}/symbols/${PROJECT_NAME}.exe.debug)
find_program(XZPD_MAKENSIS makensis REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Notepad and every Chinese Windows read the readme as UTF-8 by its byte order mark; lines end in CR LF.
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in ${XZPD_DIST}/zip/README.txt
               @ONLY NEWLINE_STYLE CRLF)

# The build keeps the program's symbol table, so that its hardening can be checked on it (tests/windows);
# users get a stripped copy, which is most of the file smaller. Its debug information and symbols go into a
# file of their own, which the stripped program names (with its CRC) in its .gnu_debuglink section, so that
# a debugger finds them beside it and an address from a crash report can be read (README.md).
add_custom_command(OUTPUT ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_SYMBOLS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${XZPD_DIST}/symbols
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:xingzuo-peidui> ${XZPD_SYMBOLS}
    COMMAND ${CMAKE_STRIP} --strip-all -o ${XZPD_DIST}/${PROJECT_NAME}.exe $<TARGET_FILE:xingzuo-peidui>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${XZPD_SYMBOLS} ${XZPD_DIST}/${PROJECT_NAME}.exe
    DEPENDS xingzuo-peidui
    COMMENT "Copying the program, stripped, into dist/, and its symbols into a file of their own")

add_custom_command(OUTPUT ${XZPD_DIST}/${XZPD_SYMBOLS_ZIP_NAME}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/make_zip.py ${XZPD_DIST}/${XZPD_SYMBOLS_ZIP_NAME}
            ${XZPD_SYMBOLS}
    DEPENDS ${XZPD_SYMBOLS} ${PROJECT_SOURCE_DIR}/cmake/make_zip.py
    COMMENT "Making ${XZPD_SYMBOLS_ZIP_NAME}")

add_custom_command(OUTPUT ${XZPD_DIST}/${XZPD_ZIP_NAME}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/make_zip.py ${XZPD_DIST}/${XZPD_ZIP_NAME}
            ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_DIST}/zip/README.txt
    DEPENDS ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_DIST}/zip/README.txt ${PROJECT_SOURCE_DIR}/cmake/make_zip.py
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

# In the format of sha256sum, which `sha256sum -c SHA256SUMS` checks.
set(XZPD_DIST_FILES ${PROJECT_NAME}.exe ${XZPD_ZIP_NAME} ${XZPD_INSTALLER_NAME} ${XZPD_SYMBOLS_ZIP_NAME})
list(TRANSFORM XZPD_DIST_FILES PREPEND ${XZPD_DIST}/ OUTPUT_VARIABLE XZPD_DIST_PATHS)
add_custom_command(OUTPUT ${XZPD_DIST}/SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${XZPD_DIST_FILES} > SHA256SUMS
    DEPENDS ${XZPD_DIST_PATHS}
    WORKING_DIRECTORY ${XZPD_DIST}
    COMMENT "Writing SHA256SUMS")

add_custom_target(windows_packages ALL DEPENDS ${XZPD_DIST}/SHA256SUMS)
