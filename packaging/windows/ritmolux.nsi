; The Windows installer of Ritmolux, built by scripts/package-windows.sh with
; NSIS's makensis, which passes every input as a define:
;
;   VERSION    the project's version (CMakeLists.txt), e.g. 2.1.0
;   EXE        the built Ritmolux.exe
;   VST3       the built Ritmolux.vst3 bundle (a folder)
;   LICENCES   a folder of licence texts, installed as they are
;   ICON       the program's icon (.ico), for the installer itself
;   OUTFILE    the installer to write
;
; It installs, for every user of the machine (64-bit Windows only):
;   - the program in Program Files\Ritmolux, with the licences beside it and
;     an uninstaller registered in "Apps & features" (Add/Remove programs);
;   - a Start-menu entry for the program;
;   - the VST3 plug-in in Common Files\VST3, the one folder every VST3 host
;     searches.
; Silent with /S, as scripts/package-windows.sh --check runs it under Wine.

; A 64-bit installer, like the program: it runs where the program can, and
; sees the 64-bit Program Files and registry without redirection (a 32-bit
; one would also need Wine's 32-bit half for the check).
Target amd64-unicode
; Ritmolux.exe and the plug-in embed the same sounds; in one solid block with
; a dictionary larger than the program, the plug-in's copy compresses to
; almost nothing.
SetCompressor /SOLID lzma
SetCompressorDictSize 64

!include "MUI2.nsh"

!define PRODUCT "Ritmolux"
!define PUBLISHER "Quendrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

; The installer's own version resource, so that Windows shows what it installs.
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}, GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"

!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Ritmolux is free software under the GNU General Public License; nothing here needs accepting to use it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENCES}\GPL-3.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; For every user: the Start-menu entry in the common Start menu.
Function .onInit
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "${PRODUCT}" SecMain
    SectionIn RO

    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.exe" "${EXE}"
    SetOutPath "$INSTDIR\licences"
    File /r "${LICENCES}\*.*"

    ; A bundle left by an older version may hold files this one has not.
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${VST3}"
    ; Explorer shows a bundle's icon (desktop.ini) only on a system folder;
    ; the build could not mark it on the build machine.
    SetFileAttributes "$COMMONFILES64\VST3\${PRODUCT}.vst3" SYSTEM
    IfFileExists "$COMMONFILES64\VST3\${PRODUCT}.vst3\desktop.ini" 0 +2
        SetFileAttributes "$COMMONFILES64\VST3\${PRODUCT}.vst3\desktop.ini" HIDDEN|SYSTEM

    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, program and plug-in together, for the size the list shows.
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KIB}
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ; Common Files\VST3 itself stays: it is every VST3 host's folder.
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"

    Delete "$INSTDIR\${PRODUCT}.exe"
    RMDir /r "$INSTDIR\licences"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
