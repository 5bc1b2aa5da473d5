; The Orvalen installer: per machine into Program Files\Orvalen, a Start-menu shortcut, the
; verb "转换为图标" on the pictures' right-click menu and an entry in Apps & features, with a
; Simplified Chinese interface. "setup.exe /S" installs silently, and so does
; "uninstall.exe /S" uninstall; uninstalling removes every file, the shortcut, the verb and
; the entry. scripts/package.sh builds it:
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
; The verb is added to each picture type for every user beside whatever program opens it,
; under SystemFileAssociations, so no file type is taken over.
!define ASSOCIATIONS "Software\Classes\SystemFileAssociations"
!define VERB "shell\Orvalen.ConvertToIcon"
!define SHCNE_ASSOCCHANGED 0x08000000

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

; The picture types whose right-click menu has the verb, named once for adding and removing it.
!macro FOR_EACH_PICTURE_TYPE ACTION
  !insertmacro ${ACTION} ".bmp"
  !insertmacro ${ACTION} ".png"
  !insertmacro ${ACTION} ".jpg"
  !insertmacro ${ACTION} ".jpeg"
  !insertmacro ${ACTION} ".gif"
  !insertmacro ${ACTION} ".ico"
!macroend
; The verb starts orvalen.exe with the picture in its list.
!macro ADD_VERB TYPE
  WriteRegStr HKLM "${ASSOCIATIONS}\${TYPE}\${VERB}" "" "转换为图标"
  WriteRegStr HKLM "${ASSOCIATIONS}\${TYPE}\${VERB}" "Icon" "$INSTDIR\orvalen.exe,0"
  WriteRegStr HKLM "${ASSOCIATIONS}\${TYPE}\${VERB}\command" "" '"$INSTDIR\orvalen.exe" "%1"'
!macroend
; Keys that only held the verb go with it; another program's verbs stay.
!macro REMOVE_VERB TYPE
  DeleteRegKey HKLM "${ASSOCIATIONS}\${TYPE}\${VERB}"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "${ASSOCIATIONS}\${TYPE}\shell"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "${ASSOCIATIONS}\${TYPE}"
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

  !insertmacro FOR_EACH_PICTURE_TYPE ADD_VERB
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  !insertmacro FOR_EACH_FILE REMOVE_FILE
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: files someone else put there stay
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro FOR_EACH_PICTURE_TYPE REMOVE_VERB
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
