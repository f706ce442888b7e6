# Signing the Windows program, its installer and its uninstaller with Authenticode, where the maker gives a
# code-signing certificate (scripts/windows --sign, or these settings). Sets XZPD_PUBLISHER, the name the
# version information and the list of installed apps give as the publisher: the certificate's subject
# where the products are signed, else the site's name; and XZPD_SIGN_PROGRAM, a command of the build
# folder that signs the program file it is given in place, with these settings ("" where unsigned).
# Included from resources/, whose version information names the publisher, before packaging/windows.
set(XZPD_WINDOWS_SIGN "" CACHE FILEPATH
    "PKCS#12 file of the maker's code-signing certificate and key; empty: the Windows products are unsigned")
set(XZPD_WINDOWS_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of XZPD_WINDOWS_SIGN")
set(XZPD_WINDOWS_TIMESTAMP_URL "" CACHE STRING
    "Time-stamping authority (RFC 3161) for the signatures; empty: none, the signed build stays reproducible")

set(XZPD_PUBLISHER ${XZPD_SITE_NAME})
set(XZPD_SIGN_PROGRAM "")
if(XZPD_WINDOWS_SIGN)
    set(XZPD_AUTHENTICODE ${CMAKE_CURRENT_LIST_DIR}/authenticode --pkcs12 ${XZPD_WINDOWS_SIGN})
    if(XZPD_WINDOWS_SIGN_PASSWORD_FILE)
        list(APPEND XZPD_AUTHENTICODE --password-file ${XZPD_WINDOWS_SIGN_PASSWORD_FILE})
    endif()
    execute_process(COMMAND ${XZPD_AUTHENTICODE} --publisher OUTPUT_VARIABLE XZPD_PUBLISHER
                    RESULT_VARIABLE XZPD_SIGN_STATUS OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT XZPD_SIGN_STATUS EQUAL 0)
        message(FATAL_ERROR "Cannot read the certificate in ${XZPD_WINDOWS_SIGN} (XZPD_WINDOWS_SIGN) with "
                            "the password in '${XZPD_WINDOWS_SIGN_PASSWORD_FILE}' "
                            "(XZPD_WINDOWS_SIGN_PASSWORD_FILE)")
    endif()
    if(XZPD_PUBLISHER MATCHES "[\"\\\\\n\r$']")
        message(FATAL_ERROR "The certificate's subject, '${XZPD_PUBLISHER}', holds a character that the "
                            "version information or the installer cannot take")
    endif()
    list(APPEND XZPD_AUTHENTICODE --name ${PROJECT_DESCRIPTION} --url http://${XZPD_SITE_HOST}/)
    if(XZPD_WINDOWS_TIMESTAMP_URL)
        list(APPEND XZPD_AUTHENTICODE --timestamp-url ${XZPD_WINDOWS_TIMESTAMP_URL})
    endif()
    # One command for the build's own steps and for NSIS's, which runs it through the shell: each word in
    # single quotes, so none may hold one.
    if(XZPD_AUTHENTICODE MATCHES "'")
        message(FATAL_ERROR "The signing settings' paths may not hold a single quote: ${XZPD_AUTHENTICODE}")
    endif()
    list(JOIN XZPD_AUTHENTICODE "' '" XZPD_AUTHENTICODE_LINE)
    set(XZPD_SIGN_PROGRAM ${CMAKE_BINARY_DIR}/sign-program)
    file(WRITE ${XZPD_SIGN_PROGRAM}
         "#!/bin/sh\n# Signs a Windows program file in place with the build's signing settings.\n"
         "exec '${XZPD_AUTHENTICODE_LINE}' \"$1\"\n")
    file(CHMOD ${XZPD_SIGN_PROGRAM} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
    message(STATUS "The Windows products are signed as ${XZPD_PUBLISHER}")
else()
    message(STATUS "The Windows products are not signed (no XZPD_WINDOWS_SIGN)")
endif()
