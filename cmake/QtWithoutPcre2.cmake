# Included first by Qt's own build (scripts/windows-qt), which is made without regular expressions: Qt 6.8
# still looks for a PCRE2 library to link QtCore with, even when it builds neither its own copy nor
# QRegularExpression. An empty stand-in answers the lookup; nothing is linked through it.
if(NOT TARGET WrapPCRE2::WrapPCRE2)
    add_library(WrapPCRE2::WrapPCRE2 INTERFACE IMPORTED GLOBAL)
endif()
