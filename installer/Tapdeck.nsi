; The Tapdeck installer: installs the programs, libraries, language files and skin
; pictures of one build into the program folder, registers what the installed
; programs look for (App Paths, the product's machine values, the start-up entry),
; adds a Start-menu folder and writes an uninstaller. The uninstaller removes what
; the installer wrote and leaves every user's profiles and settings alone.
;
; makensis defines (the build gives them, see CMakeLists.txt):
;   ARCH      x86 (the shipped 32-bit product) or amd64
;   FILELIST  a generated script with the product's files (InstallFiles, RemoveFiles)
;   OUTFILE   the installer to write
;   VER, BLD  the product version and build ("Ver" and "Bld" in the registry)
;   PLUGINDIR the folder of the installer's own plug-in InstallTrust.dll (this build's)
; Silent use: TapdeckSetup.exe /S [/D=C:\target folder]; Uninstall.exe /S. The exit codes
; of a setup that refused are in InstallTrust.nsh.

Unicode true
!if "${ARCH}" == "amd64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma
; The installer's manifest: an administrator's program (it writes the program folder
; and the machine's keys), system DPI aware (its pages are dialogs laid out in dialog
; units) and told the true Windows version from Vista to Windows 10 and 11.
ManifestDPIAware true
RequestExecutionLevel admin
ManifestSupportedOS WinVista Win7 Win8 Win8.1 Win10

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "ProductSettings.nsh"
!include "${FILELIST}"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
!if "${ARCH}" == "amd64"
  InstallDir "$PROGRAMFILES64\${MAKER_FOLDER}\${PRODUCT_NAME}"
!else
  InstallDir "$PROGRAMFILES\${MAKER_FOLDER}\${PRODUCT_NAME}"
!endif
; A folder chosen at an earlier installation is offered again.
InstallDirRegKey HKLM "${APP_PATHS_KEY}\Tapdeck.exe" "Path"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VER}.0.${BLD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VER}.${BLD}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VER}.${BLD}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "© ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${MANAGER_EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "$(StartManagerText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the Windows user's language when it has it; the product's
; language code follows (see LanguageCode).
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Spanish"
LangString StartManagerText ${LANG_ENGLISH} "Start Tapdeck now"
LangString StartManagerText ${LANG_KOREAN} "지금 Tapdeck 시작"
LangString StartManagerText ${LANG_FRENCH} "Démarrer Tapdeck maintenant"
LangString StartManagerText ${LANG_JAPANESE} "Tapdeck を今すぐ起動する"
LangString StartManagerText ${LANG_SIMPCHINESE} "立即启动 Tapdeck"
LangString StartManagerText ${LANG_GERMAN} "Tapdeck jetzt starten"
LangString StartManagerText ${LANG_TRADCHINESE} "立即啟動 Tapdeck"
LangString StartManagerText ${LANG_ITALIAN} "Avvia Tapdeck ora"
LangString StartManagerText ${LANG_SPANISH} "Iniciar Tapdeck ahora"

; Everything an installation registers that names its program folder: the start-up
; entry, App Paths, the uninstall entry and the Start-menu folder.
!macro RemoveFolderRegistrations
  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKLM "${APP_PATHS_KEY}\Tapdeck.exe"
  DeleteRegKey HKLM "${APP_PATHS_KEY}\${MANAGER_EXE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT_NAME}\${PRODUCT_NAME}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}\Uninstall ${PRODUCT_NAME}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT_NAME}"
!macroend

!include "WordFunc.nsh"
!include "InstallTrust.nsh"

; The product's installer language code ("LANG") for the installer's language.
!macro LanguageCode result
  ${Select} $LANGUAGE
    ${Case} ${LANG_KOREAN}
      StrCpy ${result} 100
    ${Case} ${LANG_FRENCH}
      StrCpy ${result} 102
    ${Case} ${LANG_JAPANESE}
      StrCpy ${result} 103
    ${Case} ${LANG_SIMPCHINESE}
      StrCpy ${result} 104
    ${Case} ${LANG_GERMAN}
      StrCpy ${result} 105
    ${Case} ${LANG_TRADCHINESE}
      StrCpy ${result} 108
    ${Case} ${LANG_ITALIAN}
      StrCpy ${result} 111
    ${Case} ${LANG_SPANISH}
      StrCpy ${result} 112
    ${CaseElse}
      StrCpy ${result} 101
  ${EndSelect}
!macroend

; Files of a running product cannot be replaced: the manager is asked to quit the way
; the updaters ask it (it closes its main programs first), and the installer waits
; for the manager and every main program to end, at most about 15 seconds.
!macro CloseRunningProduct un
Function ${un}CloseRunningProduct
  System::Call 'user32::RegisterWindowMessageW(w "${AUTOUPDATE_MESSAGE}") i .r0'
  System::Call 'user32::PostMessageW(p 0xFFFF, i r0, p ${AU_QUIT_MANAGER}, p 0)'
  StrCpy $1 0
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MANAGER_MUTEX}") p .r2'
    ${If} $2 P<> 0
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    FindWindow $3 "" "Tapdeck"
    ${If} $2 P= 0
    ${AndIf} $3 = 0
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 > 60
      ${Break}
    ${EndIf}
    Sleep 250
  ${Loop}
FunctionEnd
!macroend
!insertmacro CloseRunningProduct ""
!insertmacro CloseRunningProduct "un."

Function .onInit
!if "${ARCH}" == "amd64"
  SetRegView 64
!endif
  Call RefuseOlderVersion
FunctionEnd

Function un.onInit
!if "${ARCH}" == "amd64"
  SetRegView 64
!endif
FunctionEnd

Section "Install"
  ; The folder first: one that is refused ends the setup before anything, running
  ; programs included, is touched.
  Call ProtectInstallFolder
  Call CloseRunningUpdaters
  Call CloseRunningProduct
  Call MoveEarlierInstallationAside
  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; Where the programs find each other and their files.
  WriteRegStr HKLM "${APP_PATHS_KEY}\Tapdeck.exe" "" "$INSTDIR\Tapdeck.exe"
  WriteRegStr HKLM "${APP_PATHS_KEY}\Tapdeck.exe" "Path" "$INSTDIR"
  WriteRegStr HKLM "${APP_PATHS_KEY}\${MANAGER_EXE}" "" "$INSTDIR\${MANAGER_EXE}"
  WriteRegStr HKLM "${APP_PATHS_KEY}\${MANAGER_EXE}" "Path" "$INSTDIR"

  ; The installation's machine values.
  !insertmacro LanguageCode $0
  WriteRegDWORD HKLM "${PRODUCT_KEY}" "LANG" $0
  WriteRegDWORD HKLM "${PRODUCT_KEY}" "SE" ${EDITION_SE}
  WriteRegDWORD HKLM "${PRODUCT_KEY}" "CMPNID" ${PARTNER_CMPNID}
  WriteRegStr HKLM "${PRODUCT_KEY}" "Ver" "${VER}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "Bld" "${BLD}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "AU_UrlVerInfo" "${AU_URL_VERINFO}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "AU_Tempfile" "${AU_TEMPFILE}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "AU_PatchInfofile" "${AU_PATCHINFOFILE}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "AU_LangFolder" "${LANGUAGE_FOLDER}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "AU_BannerInfo" "${AU_BANNERINFO}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "AU_PublicKey" "${AU_PUBLIC_KEY}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "FU_UrlVerInfo" "${FU_URL_VERINFO}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "FU_Tempfile" "${FU_TEMPFILE}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "FU_LangFolder" "${LANGUAGE_FOLDER}"

  ; Every user's first start of the manager begins with default item lists.
  Call WriteFirstRun

  ; The manager starts at every log-on.
  WriteRegStr HKLM "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${MANAGER_EXE}"'
  ; The folder is registered: no earlier installation is left unregistered.
  DeleteRegValue HKLM "${PRODUCT_KEY}" "${UNREGISTERED_FOLDER}"

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${PRODUCT_NAME}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT_NAME}\${PRODUCT_NAME}.lnk" "$INSTDIR\${MANAGER_EXE}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT_NAME}\Uninstall ${PRODUCT_NAME}.lnk" "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VER}.${BLD}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MANAGER_EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Call un.CloseRunningUpdaters
  Call un.CloseRunningProduct
  !insertmacro RemoveFolderRegistrations
  DeleteRegKey HKLM "${PRODUCT_KEY}"
  DeleteRegKey /ifempty HKLM "${MAKER_KEY}"
  ; The users' profiles (%APPDATA%\OSTREL\Tapdeck) and their settings under
  ; HKEY_CURRENT_USER stay: a new installation finds them again.

  ; The program folder goes last: its disappearance tells that the uninstaller is done.
  !insertmacro RemoveFiles
  ; Files the product's own updates leave in the program folder: the copy manager's
  ; next and former program, and the libraries it stages (in a folder of their own,
  ; which only the copy manager fills and a finished update empties; an update that
  ; did not finish leaves them). Only files are deleted there: a folder in it is no
  ; update's.
  Delete "$INSTDIR\_QvAUCpyMng.exe"
  Delete "$INSTDIR\QvAUCpyMng.old"
  Delete "$INSTDIR\UpdateStaging\*.*"
  RMDir "$INSTDIR\UpdateStaging"
  ; The uninstaller last: its disappearance tells that nothing else is to go but the
  ; folder itself.
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only an emptied folder goes: anything else found there is not ours to delete.
  RMDir "$INSTDIR"
  ${GetParent} "$INSTDIR" $0
  ${GetFileName} "$0" $1
  ${If} $1 == "${MAKER_FOLDER}"
    RMDir "$0"
  ${EndIf}
SectionEnd
