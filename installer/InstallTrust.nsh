; What makes an installation one that updates can rest on, and an installation that
; never goes back or cuts off an update under way:
;   - the program folder gets an access list of its own, whatever folder is chosen:
;     administrators and the system may change it, users may read and run it (the
;     copy manager, started elevated from there by every update, must be no file a
;     user could have replaced);
;   - an older version is never installed over a newer one;
;   - running updaters are asked to close first, the way their close button does it
;     (an installation or a flashing under way goes on, and the setup then stops
;     without having changed anything);
;   - each installation is marked for every user of the machine, so that each one's
;     first start of the manager runs the first-run actions.
; Included by Tapdeck.nsi after its languages.

; Administrators own it; the system and administrators may do anything, users read
; and run; nothing inherited from the folder above (a folder under a drive's root
; would give every user the right to change it).
!define INSTALL_FOLDER_ACCESS "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
; OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION
!define INSTALL_FOLDER_ACCESS_PARTS 0x80000005

; Exit codes of a setup that refused (silent use: "TapdeckSetup.exe /S").
!define EXIT_NEWER_INSTALLED 3
!define EXIT_UPDATE_RUNNING 4
!define EXIT_FOLDER_NOT_PROTECTED 5

; The updaters: how a running one answers (its probe message) and its single-instance mutex.
!define DOWNLOAD_MANAGER_PROBE "Tapdeck_QVUPDATER_ARE_YOU_ME"
!define DOWNLOAD_MANAGER_MUTEX "QVUPDATER-96780683-C6FF-472c-A64A-32CE2C99D7E9"
!define COPY_MANAGER_PROBE "Tapdeck_QVUPDATERCPY_ARE_YOU_ME"
!define COPY_MANAGER_MUTEX "QVUPDATERCPY-153BEC7D-A7D0-4989-BC53-E8D4514C7B04"
!define FIRMWARE_UPDATER_PROBE "KELVO_PALMORA_FW_UPDATER_ARE_YOU_ME"
!define FIRMWARE_UPDATER_MUTEX "KELVO_PNFWUPDATER-97215C74-4C27-4dad-9A2F-94BBA0F9F282"

LangString NewerInstalledText ${LANG_ENGLISH} "A newer version of Tapdeck is installed. Setup ends without changing it."
LangString NewerInstalledText ${LANG_KOREAN} "더 새로운 버전의 Tapdeck이 설치되어 있습니다. 설치를 변경 없이 종료합니다."
LangString NewerInstalledText ${LANG_FRENCH} "Une version plus récente de Tapdeck est installée. L'installation se termine sans la modifier."
LangString NewerInstalledText ${LANG_JAPANESE} "より新しいバージョンの Tapdeck がインストールされています。変更せずにセットアップを終了します。"
LangString NewerInstalledText ${LANG_SIMPCHINESE} "已安装更新版本的 Tapdeck。安装程序将不做更改并退出。"
LangString NewerInstalledText ${LANG_GERMAN} "Eine neuere Version von Tapdeck ist installiert. Das Setup endet, ohne sie zu ändern."
LangString NewerInstalledText ${LANG_TRADCHINESE} "已安裝較新版本的 Tapdeck。安裝程式將不做變更並結束。"
LangString NewerInstalledText ${LANG_ITALIAN} "È installata una versione più recente di Tapdeck. L'installazione termina senza modificarla."
LangString NewerInstalledText ${LANG_SPANISH} "Hay instalada una versión más reciente de Tapdeck. La instalación termina sin modificarla."

LangString UpdateRunningText ${LANG_ENGLISH} "Tapdeck is being updated. Please run Setup again when the update has finished."
LangString UpdateRunningText ${LANG_KOREAN} "Tapdeck을 업데이트하는 중입니다. 업데이트가 끝난 후 설치를 다시 실행하십시오."
LangString UpdateRunningText ${LANG_FRENCH} "Tapdeck est en cours de mise à jour. Relancez l'installation lorsque la mise à jour est terminée."
LangString UpdateRunningText ${LANG_JAPANESE} "Tapdeck を更新中です。更新が終わってからセットアップをもう一度実行してください。"
LangString UpdateRunningText ${LANG_SIMPCHINESE} "Tapdeck 正在更新。请在更新完成后重新运行安装程序。"
LangString UpdateRunningText ${LANG_GERMAN} "Tapdeck wird gerade aktualisiert. Bitte starten Sie das Setup erneut, wenn die Aktualisierung beendet ist."
LangString UpdateRunningText ${LANG_TRADCHINESE} "Tapdeck 正在更新。請在更新完成後重新執行安裝程式。"
LangString UpdateRunningText ${LANG_ITALIAN} "Tapdeck è in fase di aggiornamento. Eseguire di nuovo l'installazione al termine dell'aggiornamento."
LangString UpdateRunningText ${LANG_SPANISH} "Tapdeck se está actualizando. Vuelva a ejecutar la instalación cuando termine la actualización."

LangString FolderNotProtectedText ${LANG_ENGLISH} "The chosen folder cannot be protected against changes by other users. Please choose another folder."
LangString FolderNotProtectedText ${LANG_KOREAN} "선택한 폴더를 다른 사용자의 변경으로부터 보호할 수 없습니다. 다른 폴더를 선택하십시오."
LangString FolderNotProtectedText ${LANG_FRENCH} "Le dossier choisi ne peut pas être protégé contre les modifications d'autres utilisateurs. Choisissez un autre dossier."
LangString FolderNotProtectedText ${LANG_JAPANESE} "選択したフォルダーを他のユーザーによる変更から保護できません。別のフォルダーを選択してください。"
LangString FolderNotProtectedText ${LANG_SIMPCHINESE} "无法保护所选文件夹不被其他用户更改。请选择其他文件夹。"
LangString FolderNotProtectedText ${LANG_GERMAN} "Der gewählte Ordner kann nicht vor Änderungen durch andere Benutzer geschützt werden. Bitte wählen Sie einen anderen Ordner."
LangString FolderNotProtectedText ${LANG_TRADCHINESE} "無法保護所選資料夾不被其他使用者變更。請選擇其他資料夾。"
LangString FolderNotProtectedText ${LANG_ITALIAN} "La cartella scelta non può essere protetta dalle modifiche di altri utenti. Scegliere un'altra cartella."
LangString FolderNotProtectedText ${LANG_SPANISH} "La carpeta elegida no se puede proteger contra los cambios de otros usuarios. Elija otra carpeta."

; Ends the setup without a change: the message in interactive use, the exit code in
; silent use.
!macro RefuseSetup text code
  SetErrorLevel ${code}
  IfSilent +2
    MessageBox MB_OK|MB_ICONSTOP "${text}"
  Quit
!macroend

; Compares two versions the way the updaters do ("Ver" followed by "Bld", a decimal
; fraction: 1.10 equals 1.1 and is older than 1.9). Push a, push b; pops 1 when a is
; newer, 0 when both are equal, -1 when a is older.
Function CompareDecimalVersions
  Exch $R1  ; b
  Exch
  Exch $R0  ; a
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  ; Whole parts, then the fraction digits padded to one length.
  ${WordFind} "$R0." "." "+1" $R2
  ${WordFind} "$R1." "." "+1" $R3
  StrLen $R4 $R2
  StrCpy $R4 $R0 "" $R4
  StrCpy $R4 $R4 "" 1
  StrLen $R5 $R3
  StrCpy $R5 $R1 "" $R5
  StrCpy $R5 $R5 "" 1
  IntOp $R2 $R2 + 0
  IntOp $R3 $R3 + 0
  StrCpy $R6 0
  ${If} $R2 > $R3
    StrCpy $R6 1
  ${ElseIf} $R2 < $R3
    StrCpy $R6 -1
  ${Else}
    ${Do}
      ${If} $R4 == ""
      ${AndIf} $R5 == ""
        ${Break}
      ${EndIf}
      StrCpy $R2 $R4 1
      StrCpy $R3 $R5 1
      ${If} $R2 == ""
        StrCpy $R2 0
      ${EndIf}
      ${If} $R3 == ""
        StrCpy $R3 0
      ${EndIf}
      ${If} $R2 > $R3
        StrCpy $R6 1
        ${Break}
      ${ElseIf} $R2 < $R3
        StrCpy $R6 -1
        ${Break}
      ${EndIf}
      StrCpy $R4 $R4 "" 1
      StrCpy $R5 $R5 "" 1
    ${Loop}
  ${EndIf}
  StrCpy $R0 $R6
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; An installation never goes back: with a newer version installed the setup ends
; unchanged. The same version may be installed again (a repair).
Function RefuseOlderVersion
  ReadRegStr $0 HKLM "${PRODUCT_KEY}" "Ver"
  ReadRegStr $1 HKLM "${PRODUCT_KEY}" "Bld"
  StrCmp "$0$1" "" done
  Push "$0$1"
  Push "${VER}${BLD}"
  Call CompareDecimalVersions
  Pop $2
  ${If} $2 = 1
    !insertmacro RefuseSetup "$(NewerInstalledText)" ${EXIT_NEWER_INSTALLED}
  ${EndIf}
  done:
FunctionEnd

; The program folder gets its own access list (see above), and so does whatever an
; earlier installation or another user left inside it. Called before any file is
; written into it; a folder that cannot take it (a file system without access lists)
; is refused.
Function ProtectInstallFolder
  CreateDirectory "$INSTDIR"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${INSTALL_FOLDER_ACCESS}", i 1, *p .r0, p 0) i .r1'
  ${If} $1 <> 0
    System::Call 'advapi32::SetFileSecurityW(w "$INSTDIR", i ${INSTALL_FOLDER_ACCESS_PARTS}, p r0) i .r1'
  ${EndIf}
  ${If} $1 <> 0
    ; Windows Vista and later: the folder's content gets the same (an older system keeps
    ; the access of files already there, which the setup then replaces).
    System::Call 'advapi32::GetSecurityDescriptorOwner(p r0, *p .r2, *i .r3) i'
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r0, *i .r3, *p .r4, *i .r3) i'
    System::Call 'advapi32::TreeResetNamedSecurityInfoW(w "$INSTDIR", i 1, i ${INSTALL_FOLDER_ACCESS_PARTS}, p r2, p 0, p r4, p 0, i 0, p 0, i 0, p 0) i'
    System::Call 'kernel32::LocalFree(p r0)'
  ${Else}
    !insertmacro RefuseSetup "$(FolderNotProtectedText)" ${EXIT_FOLDER_NOT_PROTECTED}
  ${EndIf}
FunctionEnd

; Running updaters hold their program files. Each is asked to close as its close
; button would, and the setup waits for them (about 30 seconds); one that goes on (it
; installs or flashes) ends the setup without a change.
!macro CloseRunningUpdaters un
Function ${un}AskUpdatersToClose
  System::Call 'user32::RegisterWindowMessageW(w "${DOWNLOAD_MANAGER_PROBE}") i .r5'
  System::Call 'user32::RegisterWindowMessageW(w "${COPY_MANAGER_PROBE}") i .r6'
  System::Call 'user32::RegisterWindowMessageW(w "${FIRMWARE_UPDATER_PROBE}") i .r7'
  StrCpy $0 0
  ${Do}
    FindWindow $0 "#32770" "" "" $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    ${For} $1 5 7
      ${If} $1 = 5
        StrCpy $2 $5
      ${ElseIf} $1 = 6
        StrCpy $2 $6
      ${Else}
        StrCpy $2 $7
      ${EndIf}
      System::Call 'user32::SendMessageTimeoutW(p r0, i r2, p 0, p 0, i 3, i 200, *p .r3) p .r4'
      ${If} $4 P<> 0
      ${AndIf} $3 = $2
        System::Call 'user32::PostMessageW(p r0, i 0x0010, p 0, p 0)'
      ${EndIf}
    ${Next}
  ${Loop}
FunctionEnd

Function ${un}UpdaterRuns
  StrCpy $1 0
  ${For} $2 1 3
    ${If} $2 = 1
      StrCpy $3 "${DOWNLOAD_MANAGER_MUTEX}"
    ${ElseIf} $2 = 2
      StrCpy $3 "${COPY_MANAGER_MUTEX}"
    ${Else}
      StrCpy $3 "${FIRMWARE_UPDATER_MUTEX}"
    ${EndIf}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w r3) p .r4 ?e'
    Pop $5
    ${If} $4 P<> 0
      System::Call 'kernel32::CloseHandle(p r4)'
      StrCpy $1 1
    ${ElseIf} $5 = 5
      StrCpy $1 1  ; an elevated one's mutex refuses to be opened: it runs
    ${EndIf}
  ${Next}
  Push $1
FunctionEnd

Function ${un}CloseRunningUpdaters
  Call ${un}AskUpdatersToClose
  StrCpy $R9 0
  ${Do}
    Call ${un}UpdaterRuns
    Pop $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    IntOp $R9 $R9 + 1
    ${If} $R9 > 120
      !insertmacro RefuseSetup "$(UpdateRunningText)" ${EXIT_UPDATE_RUNNING}
    ${EndIf}
    Sleep 250
  ${Loop}
FunctionEnd
!macroend
!insertmacro CloseRunningUpdaters ""
!insertmacro CloseRunningUpdaters "un."

; This installation's mark (seconds since 1970): each user's manager runs the first-run
; actions at its first start after an installation it has not started after before.
Function WriteFirstRun
  System::Call 'msvcrt::time(p 0) i .r0'
  WriteRegDWORD HKLM "${PRODUCT_KEY}" "FirstRun" $0
FunctionEnd
