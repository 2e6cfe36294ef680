; The installer of Varnok dmflags for Windows. It installs for the current user only, into
; the user's own programs folder, so it needs no administrator rights; it adds a Start-menu
; entry for the window and an entry under the installed apps, and writes an uninstaller that
; takes away everything the installer put there.
;
; makensis -DVERSION=1.0.0 -DOUTFILE=... -DSTAGE=folder -DICON=MAINICON.ico installer.nsi
; STAGE holds what is installed: varnok-dmflags.exe and/or dmflags.exe, README.txt and
; LICENSE.txt.

; A 64-bit installer: the programs it installs are 64-bit, so it never has to run elsewhere.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "Varnok dmflags"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VarnokDmflags"
!define HAS_WINDOW_FILE "${STAGE}\varnok-dmflags.exe"
!define HAS_CLI_FILE "${STAGE}\dmflags.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "CompanyName" "Varnok developers"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 Varnok developers"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !if /FileExists "${HAS_WINDOW_FILE}"
    File "${STAGE}\varnok-dmflags.exe"
  !endif
  !if /FileExists "${HAS_CLI_FILE}"
    File "${STAGE}\dmflags.exe"
  !endif
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !if /FileExists "${HAS_WINDOW_FILE}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\varnok-dmflags.exe" "" "$INSTDIR\varnok-dmflags.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\varnok-dmflags.exe$\",0"
  !endif
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Varnok developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Each file is named, so that a folder chosen by the user that held files of its own keeps them;
; the folders go only when they are empty, the user's programs folder too when the installer
; made it.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\varnok-dmflags.exe"
  Delete "$INSTDIR\dmflags.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; The uninstaller runs from a copy of itself in the temporary folder, which Windows would take
; away only at the next restart. A hidden command waits until the copy has ended, then deletes
; the copy and its folder when that is empty; it deletes nothing else.
Function un.onUninstSuccess
  SetOutPath "$TEMP"
  ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /c cd /d "$TEMP" & for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & del /f /q "$EXEPATH" 2>nul & rd "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' SW_HIDE
FunctionEnd
