# What a Windows user downloads, made in <build>/dist: the program file itself, a zip of it with a short
# Chinese readme and the licences of its parts, an NSIS installer, the program's debug symbols in a zip of
# their own, the source to match (the program's own and Debian's source package of the Qt linked into it),
# and SHA256SUMS to check them by (`cmake --build <build> --target windows_packages`). Each is the same byte
# for byte in every build of one commit (SOURCE_DATE_EPOCH set).
set(XZPD_DIST ${CMAKE_BINARY_DIR}/dist)
set(XZPD_ZIP_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64.zip)
set(XZPD_INSTALLER_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-setup-x64.exe)
set(XZPD_SYMBOLS_ZIP_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64-debug.zip)
set(XZPD_SYMBOLS ${XZPD_DIST}/symbols/${PROJECT_NAME}.exe.debug)
find_program(XZPD_MAKENSIS makensis REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(XZPD_SOURCE_TAR_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-source.tar.gz)
# Qt's prefix, which scripts/windows-qt made: <prefix>/lib/cmake/Qt6.
get_filename_component(XZPD_QT_PREFIX ${Qt6_DIR}/../../.. ABSOLUTE)
# Debian's source package of the Qt the program links, as scripts/windows-qt fetched it: the .dsc, the
# upstream .orig tarball and the .debian tarball of Debian's changes.
file(GLOB XZPD_QT_SOURCE_PATHS ${XZPD_QT_PREFIX}/debian-source/*)
if(NOT XZPD_QT_SOURCE_PATHS MATCHES "\\.dsc" OR NOT XZPD_QT_SOURCE_PATHS MATCHES "\\.orig\\.tar")
    message(FATAL_ERROR "${XZPD_QT_PREFIX}/debian-source lacks Debian's source package of Qt (.dsc, "
                        ".orig and .debian files): build Qt anew with the current scripts/windows-qt")
endif()
set(XZPD_QT_SOURCE_NAMES)
foreach(path IN LISTS XZPD_QT_SOURCE_PATHS)
    get_filename_component(name ${path} NAME)
    list(APPEND XZPD_QT_SOURCE_NAMES ${name})
    configure_file(${path} ${XZPD_DIST}/${name} COPYONLY)
endforeach()

# The readme tells how to build the same program again, with the same time stamps.
set(XZPD_QT_VERSION ${Qt6_VERSION})
list(JOIN XZPD_QT_SOURCE_NAMES "\n    " XZPD_QT_SOURCE_FILES)
set(XZPD_REBUILD_ENVIRONMENT "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(XZPD_REBUILD_ENVIRONMENT "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH} ")
endif()
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt.in @ONLY)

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

# The licences of what the link really put into the program, read from the linker's map of it (and, for
# the installer, of NSIS's stub and the plug-in it carries): one text for each part, in the zip and the
# installed folder, the list of them in the readme, and all of them on the installer's licence page. The
# build fails when a part has no notice.
set(XZPD_LINK_MAP ${CMAKE_BINARY_DIR}/${PROJECT_NAME}.map)
target_link_options(xingzuo-peidui PRIVATE "LINKER:-Map=${XZPD_LINK_MAP}")
set(XZPD_NSIS_DIR /usr/share/nsis CACHE PATH "NSIS's own files: its stubs and plug-ins")
set(XZPD_LICENCES ${CMAKE_BINARY_DIR}/licences)
add_custom_command(
    OUTPUT ${XZPD_DIST}/zip/README.txt ${XZPD_LICENCES}/page.txt ${XZPD_LICENCES}/licences.nsh
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/licences.py
            --map ${XZPD_LINK_MAP} --qt-prefix ${XZPD_QT_PREFIX}
            --source ${PROJECT_SOURCE_DIR} --build ${CMAKE_BINARY_DIR}
            --readme-in ${CMAKE_BINARY_DIR}/README.txt.in --readme ${XZPD_DIST}/zip/README.txt
            --program-dir ${XZPD_DIST}/zip --installer-dir ${XZPD_LICENCES}/installer
            --page ${XZPD_LICENCES}/page.txt --nsh ${XZPD_LICENCES}/licences.nsh
            --installer-file ${XZPD_NSIS_DIR}/Stubs/lzma_solid-amd64-unicode
            --installer-file ${XZPD_NSIS_DIR}/Plugins/amd64-unicode/System.dll
    DEPENDS xingzuo-peidui ${PROJECT_SOURCE_DIR}/cmake/licences.py ${CMAKE_BINARY_DIR}/README.txt.in
            ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Collecting the licences of what the program links"
    VERBATIM)

add_custom_command(OUTPUT ${XZPD_DIST}/${XZPD_ZIP_NAME}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/make_zip.py ${XZPD_DIST}/${XZPD_ZIP_NAME}
            ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_DIST}/zip/README.txt ${XZPD_DIST}/zip/LICENSES
    DEPENDS ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_DIST}/zip/README.txt ${PROJECT_SOURCE_DIR}/cmake/make_zip.py
    COMMENT "Making ${XZPD_ZIP_NAME}")

# The functions of Windows the program imports, which the installer looks for before it installs.
set(XZPD_PROGRAM_IMPORTS ${CMAKE_BINARY_DIR}/program-imports.nsh)
add_custom_command(OUTPUT ${XZPD_PROGRAM_IMPORTS}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/program_imports.py
            ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_PROGRAM_IMPORTS}
    DEPENDS ${XZPD_DIST}/${PROJECT_NAME}.exe ${PROJECT_SOURCE_DIR}/cmake/program_imports.py
    COMMENT "Listing the functions the program imports"
    VERBATIM)

set(XZPD_INSTALLER_SCRIPT ${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi)
set(XZPD_MAKENSIS_COMMAND ${XZPD_MAKENSIS} -V2 -INPUTCHARSET UTF8
    -DVERSION=${PROJECT_VERSION} -DAPP_ID=${XZPD_APP_ID}
    -DSITE_NAME=${XZPD_SITE_NAME} -DSITE_HOST=${XZPD_SITE_HOST} -DCOPYRIGHT=${XZPD_COPYRIGHT}
    -DPROGRAM=${XZPD_DIST}/${PROJECT_NAME}.exe -DREADME=${XZPD_DIST}/zip/README.txt
    -DLICENCE_PAGE=${XZPD_LICENCES}/page.txt -DLICENCES_NSH=${XZPD_LICENCES}/licences.nsh
    -DPROGRAM_IMPORTS_NSH=${XZPD_PROGRAM_IMPORTS}
    -DICON=${PROJECT_SOURCE_DIR}/resources/windows/xingzuo-peidui.ico)
set(XZPD_INSTALLER_INPUTS ${XZPD_DIST}/${PROJECT_NAME}.exe ${XZPD_INSTALLER_SCRIPT} ${XZPD_DIST}/zip/README.txt
    ${XZPD_LICENCES}/page.txt ${XZPD_LICENCES}/licences.nsh ${XZPD_PROGRAM_IMPORTS})
add_custom_command(OUTPUT ${XZPD_DIST}/${XZPD_INSTALLER_NAME}
    COMMAND ${XZPD_MAKENSIS_COMMAND} -DOUTFILE=${XZPD_DIST}/${XZPD_INSTALLER_NAME} ${XZPD_INSTALLER_SCRIPT}
    DEPENDS ${XZPD_INSTALLER_INPUTS}
    COMMENT "Making ${XZPD_INSTALLER_NAME}"
    VERBATIM)

# For the installer test alone (tests/windows), beside dist/: the same installer asking also for a function
# that no Windows exports, which must refuse to install anywhere.
set(XZPD_TEST_INSTALLER ${CMAKE_BINARY_DIR}/test-installer/setup-needing-a-missing-function.exe)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-installer)
add_custom_command(OUTPUT ${XZPD_TEST_INSTALLER}
    COMMAND ${XZPD_MAKENSIS_COMMAND} -DEXTRA_REQUIRED_FUNCTION=XzpdNoSuchFunction
            -DOUTFILE=${XZPD_TEST_INSTALLER} ${XZPD_INSTALLER_SCRIPT}
    DEPENDS ${XZPD_INSTALLER_INPUTS}
    COMMENT "Making the test installer that asks for a missing function"
    VERBATIM)
add_custom_target(windows_test_installer ALL DEPENDS ${XZPD_TEST_INSTALLER})

# The program's own source: the files of the commit it was built from, looked at on every build.
add_custom_target(windows_source_tar
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/make_source_tar.py ${PROJECT_SOURCE_DIR}
            ${XZPD_DIST}/${XZPD_SOURCE_TAR_NAME} ${PROJECT_NAME}-${PROJECT_VERSION}
    BYPRODUCTS ${XZPD_DIST}/${XZPD_SOURCE_TAR_NAME}
    COMMENT "Making ${XZPD_SOURCE_TAR_NAME}"
    VERBATIM)

# In the format of sha256sum, which `sha256sum -c SHA256SUMS` checks.
set(XZPD_DIST_FILES ${PROJECT_NAME}.exe ${XZPD_ZIP_NAME} ${XZPD_INSTALLER_NAME} ${XZPD_SYMBOLS_ZIP_NAME}
    ${XZPD_SOURCE_TAR_NAME} ${XZPD_QT_SOURCE_NAMES})
list(TRANSFORM XZPD_DIST_FILES PREPEND ${XZPD_DIST}/ OUTPUT_VARIABLE XZPD_DIST_PATHS)
add_custom_command(OUTPUT ${XZPD_DIST}/SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${XZPD_DIST_FILES} > SHA256SUMS
    DEPENDS ${XZPD_DIST_PATHS}
    WORKING_DIRECTORY ${XZPD_DIST}
    COMMENT "Writing SHA256SUMS")

add_custom_target(windows_packages ALL DEPENDS ${XZPD_DIST}/SHA256SUMS)
