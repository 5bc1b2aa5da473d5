; The Orvalen installer: per machine into Program Files\Orvalen, a Start-menu shortcut and an
; entry in Apps & features, with a Simplified Chinese interface. "setup.exe /S" installs
; silently, and so does "uninstall.exe /S" uninstall; uninstalling removes every file, the
; shortcut and the entry. scripts/package.sh builds it:
;   makensis -INPUTCHARSET UTF8 -DCONFIG=<build>/packaging/windows/setup-config.nsh
;            -DSTAGE=<folder cmake --install filled> -DOUTFILE=<setup.exe> orvalen.nsi
; CONFIG defines VERSION, VERSION_QUAD and APP_ICON.

; A 64-bit installer for a 64-bit program: it writes to the 64-bit Program Files and registry
; without redirection, and on 32-bit Windows it does not start at all.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "${CONFIG}"
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Orvalen"
!define PUBLISHER "the Orvalen authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"  ; an update goes where the last one went
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (c) ${PUBLISHER}. MIT License."

!define MUI_ICON "${APP_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvalen.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; The files of the program, named once for installing and for removing them.
!macro FOR_EACH_FILE ACTION
  !insertmacro ${ACTION} "orvalen.exe"
  !insertmacro ${ACTION} "orvalen-cli.exe"
  !insertmacro ${ACTION} "readme.rtf"
  !insertmacro ${ACTION} "说明.txt"
  !insertmacro ${ACTION} "LICENSE.txt"
!macroend
!macro INSTALL_FILE NAME
  File "${STAGE}/${NAME}"
!macroend
!macro REMOVE_FILE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

; Per machine: the shortcut goes to every user's Start menu.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Orvalen"
  SetOutPath "$INSTDIR"
  !insertmacro FOR_EACH_FILE INSTALL_FILE
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The program opens its help document from its working folder: the shortcut starts it in
  ; the install folder ($OUTDIR).
  CreateShortcut "${SHORTCUT}" "$INSTDIR\orvalen.exe" "" "$INSTDIR\orvalen.exe" 0 \
      SW_SHOWNORMAL "" "${PRODUCT} 位图转图标工具"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvalen.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0  ; in KiB
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  !insertmacro FOR_EACH_FILE REMOVE_FILE
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: files someone else put there stay
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
