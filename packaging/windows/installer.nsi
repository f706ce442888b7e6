; The Windows installer: puts the program into the user's own programs folder (no administrator rights
; needed), adds it to the Start menu and to Windows' list of installed apps, and takes it all away again.
; Silent with /S. Neither changes anything while the installed program is running, and the installer
; refuses a Windows on which the program cannot start. Before installing it shows the licences of the
; program's parts, which it installs beside the program with the readme. Made by `cmake --build <build>
; --target windows_packages`, which defines VERSION, APP_ID, PUBLISHER (the signing certificate's subject, or
; the site's name), SITE_HOST, COPYRIGHT (ours, from LICENSE),
; PROGRAM (the program file), README, LICENCE_PAGE (the licence page's text), LICENCES_NSH (the commands that
; install and remove the licence texts, from the licence tool, licences/), PROGRAM_IMPORTS_NSH (the functions
; the program imports that it looks for, and the oldest Windows the program runs on, from program_imports.py),
; ICON and OUTFILE, and SIGN (a command that signs the program file it is given) where it is signed; a
; test-only installer also
; EXTRA_REQUIRED_FUNCTION, a function of KERNEL32.dll it asks for besides.
Unicode true
; A 64-bit installer for a 64-bit program: it runs wherever the program does, also on 64-bit-only Wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "星座配对"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define PROGRAM_FILE "xingzuo-peidui.exe"

Name "${PRODUCT}"
; The line under every page names the program, not the tool that made the installer (NSIS's own default).
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

; Signed: the uninstaller before NSIS packs it into the installer (WriteUninstaller writes it out as signed),
; and the installer once it is written.
!ifdef SIGN
    !uninstfinalize '"${SIGN}" "%1"'
    !finalize '"${SIGN}" "%1"'
!endif

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${COPYRIGHT}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${LICENCES_NSH}"

; The installed files carry the time of installing, not of the build, so that every build of one commit
; makes the same installer.
SetDateSave off

; Exit codes when the installer or uninstaller stops before changing anything.
!define EXIT_PROGRAM_RUNNING 3
!define EXIT_WINDOWS_TOO_OLD 4

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM_FILE}"
; The licences are shown for the user to read, not to agree to: the LGPL of Qt and the others grant rights
; and ask nothing of someone who only runs the program, so the page goes on with "下一步", not "我同意".
!define MUI_PAGE_HEADER_TEXT "许可证"
!define MUI_PAGE_HEADER_SUBTEXT "$(^NameDA)及其各组成部分的版权声明和许可证。"
!define MUI_LICENSEPAGE_TEXT_TOP "$(^NameDA)含有 Qt 等第三方组成部分，它们的许可证如下。"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "这些文本也会安装到程序文件夹的 LICENSES 文件夹中。无须同意任何条款，点“下一步”继续。"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENCE_PAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Windows starts a program only when every function it imports is there; where one is missing (older
; Windows lacks the per-monitor DPI functions of Windows 10, such as GetDpiForWindow), it refuses to. The
; installer asks the same of the Windows it runs on, function by function: those of the program's imports
; that Windows 10's first release lacks (PROGRAM_IMPORTS_NSH, made from its import table, which also
; defines MINIMUM_WINDOWS, the Windows 10 version that brought the newest of them), whatever version the
; system reports. $R7 holds the library looked in, $R8 its handle, $R9 the first thing missing ("" while
; nothing is).
!define LOAD_LIBRARY_SEARCH_SYSTEM32 0x800
!macro REQUIRE_LIBRARY LIBRARY
    StrCpy $R7 "${LIBRARY}"
    System::Call 'kernel32::LoadLibraryExW(w "${LIBRARY}", p 0, i ${LOAD_LIBRARY_SEARCH_SYSTEM32}) p.R8'
    ${If} $R8 == 0
    ${AndIf} $R9 == ""
        StrCpy $R9 "${LIBRARY}"
    ${EndIf}
!macroend
!macro REQUIRE_FUNCTION FUNCTION
    ${If} $R8 != 0
        System::Call 'kernel32::GetProcAddress(p R8, m "${FUNCTION}") p.R6'
        ${If} $R6 == 0
        ${AndIf} $R9 == ""
            StrCpy $R9 "$R7!${FUNCTION}"
        ${EndIf}
    ${EndIf}
!macroend
!include "${PROGRAM_IMPORTS_NSH}"

Function .onInit
    StrCpy $R9 ""
    !insertmacro CHECK_PROGRAM_IMPORTS
    !ifdef EXTRA_REQUIRED_FUNCTION
        !insertmacro REQUIRE_LIBRARY "KERNEL32.dll"
        !insertmacro REQUIRE_FUNCTION "${EXTRA_REQUIRED_FUNCTION}"
    !endif
    ${If} $R9 != ""
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT}需要 ${MINIMUM_WINDOWS} 或更高版本的 Windows，无法在这台电脑上安装。" /SD IDOK
        SetErrorLevel ${EXIT_WINDOWS_TOO_OLD}
        Quit
    ${EndIf}
FunctionEnd

; Windows keeps a running program's file open, so it can be neither replaced nor deleted: nothing is
; changed until the user has closed it (or, silently, nothing at all, with exit code 3). The program is
; running when its file cannot be opened for writing.
!macro WAIT_UNTIL_PROGRAM_CLOSED
    ${Do}
        ${IfNot} ${FileExists} "$INSTDIR\${PROGRAM_FILE}"
            ${Break}
        ${EndIf}
        ClearErrors
        FileOpen $0 "$INSTDIR\${PROGRAM_FILE}" a
        ${IfNot} ${Errors}
            FileClose $0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT}正在运行。请先关闭${PRODUCT}，然后点“重试”；点“取消”则不做任何更改。" /SD IDCANCEL IDRETRY +3
        SetErrorLevel ${EXIT_PROGRAM_RUNNING}
        Quit
    ${Loop}
!macroend

Section
    !insertmacro WAIT_UNTIL_PROGRAM_CLOSED
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM_FILE}" "${PROGRAM}"
    File "/oname=README.txt" "${README}"
    !insertmacro INSTALL_LICENCES
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM_FILE}" "" "$INSTDIR\${PROGRAM_FILE}" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FILE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "http://${SITE_HOST}/"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    !insertmacro WAIT_UNTIL_PROGRAM_CLOSED
FunctionEnd

; The entry in the list of installed apps goes only once the program is gone, so that a program that
; could not be removed can still be uninstalled from there.
Section "Uninstall"
    !insertmacro WAIT_UNTIL_PROGRAM_CLOSED
    Delete "$INSTDIR\${PROGRAM_FILE}"
    ${If} ${FileExists} "$INSTDIR\${PROGRAM_FILE}"
        MessageBox MB_OK|MB_ICONSTOP "无法删除 $INSTDIR\${PROGRAM_FILE}。请关闭${PRODUCT}后再卸载。" /SD IDOK
        SetErrorLevel ${EXIT_PROGRAM_RUNNING}
        Quit
    ${EndIf}
    Delete "$INSTDIR\README.txt"
    !insertmacro UNINSTALL_LICENCES
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
