; The Windows installer: the files of the zip in Program Files, a Start-menu entry, an
; uninstaller listed in Apps, pelmox.exe offered under "Open with" for every kind of file it
; reads, and a last page that offers to start it. The uninstaller asks whether the choices the
; window remembers go too (a silent uninstall keeps them).
; makensis -DVERSION=... -DSTAGE=<the zip's folder> -DOUTFILE=... pelmox.nsi
; A 64-bit installer: the program is 64-bit anyway, and Wine runs it without its 32-bit part.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!include x64.nsh
!include LogicLib.nsh
!include MUI2.nsh

!define APP "Pelmox"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; "Open with" knows the program by its file name under Applications.
!define APP_KEY "Software\Classes\Applications\pelmox.exe"
; The choices the window remembers (ui/choices.cpp), for the user who runs the uninstaller.
!define CHOICES_KEY "Software\pelmox\pelmox"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartPelmox
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Every kind of file the window reads: notes, and the calculators' NoteFolio, Text Editor and
; group files.
!macro ForEachKind MACRO
    !insertmacro ${MACRO} ".txt"
    !insertmacro ${MACRO} ".md"
    !insertmacro ${MACRO} ".markdown"
    !insertmacro ${MACRO} ".docx"
    !insertmacro ${MACRO} ".odt"
    !insertmacro ${MACRO} ".v2y"
    !insertmacro ${MACRO} ".9xy"
    !insertmacro ${MACRO} ".89y"
    !insertmacro ${MACRO} ".v2t"
    !insertmacro ${MACRO} ".9xt"
    !insertmacro ${MACRO} ".89t"
    !insertmacro ${MACRO} ".v2g"
    !insertmacro ${MACRO} ".9xg"
    !insertmacro ${MACRO} ".89g"
!macroend

!macro OpenWith EXT
    WriteRegStr HKLM "${APP_KEY}\SupportedTypes" "${EXT}" ""
    WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithList\pelmox.exe" "" ""
!macroend

; Deletes HKLM\KEY only when it has no subkey and no value, not even a default one: another
; program's file type stays. (DeleteRegKey /ifempty looks at subkeys only.)
!macro DeleteKeyIfEmpty KEY
    Push $0
    Push $1
    EnumRegKey $0 HKLM "${KEY}" 0
    EnumRegValue $1 HKLM "${KEY}" 0
    ${If} $0 == ""
    ${AndIf} $1 == ""
        ClearErrors
        ReadRegStr $0 HKLM "${KEY}" ""
        ${If} ${Errors}
            DeleteRegKey HKLM "${KEY}"
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
!macroend

!macro NoOpenWith EXT
    DeleteRegKey HKLM "Software\Classes\${EXT}\OpenWithList\pelmox.exe"
    !insertmacro DeleteKeyIfEmpty "Software\Classes\${EXT}\OpenWithList"
    !insertmacro DeleteKeyIfEmpty "Software\Classes\${EXT}"
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${APP} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Started through Explorer, so that the program runs as the user, not with the installer's
; administrator rights.
Function StartPelmox
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\pelmox.exe"'
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File "${STAGE}\pelmox.exe"
    File "${STAGE}\pelmox-cli.exe"
    File "${STAGE}\pelmox.chm"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\Qt-LGPL-3.txt"
    File "${STAGE}\Qt-GPL-3.txt"
    File "${STAGE}\Qt-copyright.txt"
    File "${STAGE}\MinGW-w64-copyright.txt"
    File "${STAGE}\md4c-LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\pelmox.exe"

    WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${APP}"
    WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\pelmox.exe" "%1"'
    !insertmacro ForEachKind OpenWith

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pelmox developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelmox.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\pelmox.exe"
    Delete "$INSTDIR\pelmox-cli.exe"
    Delete "$INSTDIR\pelmox.chm"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Qt-LGPL-3.txt"
    Delete "$INSTDIR\Qt-GPL-3.txt"
    Delete "$INSTDIR\Qt-copyright.txt"
    Delete "$INSTDIR\MinGW-w64-copyright.txt"
    Delete "$INSTDIR\md4c-LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only if empty: files a user put there stay. A folder that is the current one cannot go.
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APP}.lnk"

    DeleteRegKey HKLM "${APP_KEY}"
    ; The extension keys the install may have made, where nothing else is left in them.
    !insertmacro ForEachKind NoOpenWith
    ; The remembered choices only when the user says so; a silent uninstall keeps them.
    MessageBox MB_YESNO|MB_ICONQUESTION \
        "Also remove the choices ${APP} remembers (calculator, options, last folder)?" \
        /SD IDNO IDNO keepChoices
    DeleteRegKey HKCU "${CHOICES_KEY}"
    DeleteRegKey /ifempty HKCU "Software\pelmox"
keepChoices:
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
