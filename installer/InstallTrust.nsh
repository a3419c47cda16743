; What makes an installation one that updates can rest on, and an installation that
; never goes back or cuts off an update under way:
;   - the program folder is one of the product's own, which only administrators and
;     the system may change and users may read and run (the copy manager, started
;     elevated from there by every update, must be no file a user could have
;     replaced): a new folder gets that access list as it is made, the earlier
;     installation's folder gets it again with all it holds; an earlier installation
;     that users could change (a user may hold a handle to it that no access list
;     given now takes back) is moved aside whole, once nothing runs from it, and the
;     folder is made afresh as a new one; any other folder that exists already, a
;     folder reached through a link, and a folder below one that a user may rename or
;     re-permission (outside the program files folders) are refused before anything
;     is changed (the installer's plug-in, installer/trust);
;   - an older version is never installed over a newer one;
;   - running updaters are asked to close first, the way their close button does it
;     (an installation or a flashing under way goes on, and the setup then stops
;     without having changed anything); an updater runs while a process runs one of
;     the program folder's updater program files, which no process of a normal user
;     can fake;
;   - each installation is marked for every user of the machine, so that each one's
;     first start of the manager runs the first-run actions.
; Included by Tapdeck.nsi after its languages.

; The installer's own plug-in (installer/trust), built by the same build for this
; installer's architecture.
!addplugindir /${ARCH}-unicode "${PLUGINDIR}"

; Exit codes of a setup that refused (silent use: "TapdeckSetup.exe /S").
!define EXIT_NEWER_INSTALLED 3
!define EXIT_UPDATE_RUNNING 4
!define EXIT_FOLDER_NOT_PROTECTED 5
!define EXIT_FOLDER_REFUSED 6

; The updaters: how a running one answers (its probe message) and its program file.
!define DOWNLOAD_MANAGER_PROBE "Tapdeck_QVUPDATER_ARE_YOU_ME"
!define DOWNLOAD_MANAGER_EXE "QvAUDnldMng.exe"
!define COPY_MANAGER_PROBE "Tapdeck_QVUPDATERCPY_ARE_YOU_ME"
!define COPY_MANAGER_EXE "QvAUCpyMng.exe"
!define FIRMWARE_UPDATER_PROBE "KELVO_PALMORA_FW_UPDATER_ARE_YOU_ME"
!define FIRMWARE_UPDATER_EXE "QvVerMng.exe"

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

LangString EarlierInUseText ${LANG_ENGLISH} "Other users could change the installed Tapdeck's folder, so Setup moves it aside and installs into a new one, but a program still uses it. Please close all programs (or restart the computer) and run Setup again."
LangString EarlierInUseText ${LANG_KOREAN} "다른 사용자가 설치된 Tapdeck 폴더를 변경할 수 있어 설치 프로그램이 이 폴더를 옆으로 옮기고 새 폴더에 설치하려 하지만, 아직 프로그램이 이 폴더를 사용하고 있습니다. 모든 프로그램을 닫거나 컴퓨터를 다시 시작한 후 설치를 다시 실행하십시오."
LangString EarlierInUseText ${LANG_FRENCH} "D'autres utilisateurs pourraient modifier le dossier de Tapdeck installé : l'installation le met de côté et installe dans un nouveau dossier, mais un programme l'utilise encore. Fermez tous les programmes (ou redémarrez l'ordinateur) et relancez l'installation."
LangString EarlierInUseText ${LANG_JAPANESE} "インストール済みの Tapdeck のフォルダーは他のユーザーが変更できるため、セットアップはこれを別の場所に移して新しいフォルダーにインストールしますが、まだプログラムがこのフォルダーを使用しています。すべてのプログラムを閉じる (またはコンピューターを再起動する) と、セットアップをもう一度実行してください。"
LangString EarlierInUseText ${LANG_SIMPCHINESE} "其他用户可以更改已安装的 Tapdeck 的文件夹，因此安装程序会将其移开并安装到新文件夹，但仍有程序在使用它。请关闭所有程序（或重新启动计算机）后重新运行安装程序。"
LangString EarlierInUseText ${LANG_GERMAN} "Andere Benutzer könnten den Ordner des installierten Tapdeck ändern. Das Setup verschiebt ihn deshalb und installiert in einen neuen Ordner, aber ein Programm verwendet ihn noch. Bitte schließen Sie alle Programme (oder starten Sie den Computer neu) und starten Sie das Setup erneut."
LangString EarlierInUseText ${LANG_TRADCHINESE} "其他使用者可以變更已安裝的 Tapdeck 的資料夾，因此安裝程式會將其移開並安裝到新資料夾，但仍有程式在使用它。請關閉所有程式（或重新啟動電腦）後重新執行安裝程式。"
LangString EarlierInUseText ${LANG_ITALIAN} "Altri utenti potrebbero modificare la cartella di Tapdeck installato: l'installazione la sposta da parte e installa in una nuova cartella, ma un programma la sta ancora usando. Chiudere tutti i programmi (o riavviare il computer) ed eseguire di nuovo l'installazione."
LangString EarlierInUseText ${LANG_SPANISH} "Otros usuarios podrían cambiar la carpeta de Tapdeck instalado: la instalación la aparta e instala en una carpeta nueva, pero un programa todavía la usa. Cierre todos los programas (o reinicie el equipo) y vuelva a ejecutar la instalación."

LangString FolderRefusedText ${LANG_ENGLISH} "Setup cannot install Tapdeck into the chosen folder: it exists already without an earlier installation of Tapdeck, it is reached through a link, or other users could move it. Please choose a new folder, for example in Program Files."
LangString FolderRefusedText ${LANG_KOREAN} "선택한 폴더에는 Tapdeck을 설치할 수 없습니다. 이전에 설치된 Tapdeck이 없는 기존 폴더이거나, 링크를 거쳐 연결되는 폴더이거나, 다른 사용자가 옮길 수 있는 폴더입니다. Program Files 아래 등 새 폴더를 선택하십시오."
LangString FolderRefusedText ${LANG_FRENCH} "Impossible d'installer Tapdeck dans le dossier choisi : il existe déjà sans installation antérieure de Tapdeck, il est atteint par un lien, ou d'autres utilisateurs pourraient le déplacer. Choisissez un nouveau dossier, par exemple dans Program Files."
LangString FolderRefusedText ${LANG_JAPANESE} "選択したフォルダーには Tapdeck をインストールできません。以前の Tapdeck のインストールがない既存のフォルダーか、リンクを経由するフォルダーか、他のユーザーが移動できるフォルダーです。Program Files の下など、新しいフォルダーを選択してください。"
LangString FolderRefusedText ${LANG_SIMPCHINESE} "无法将 Tapdeck 安装到所选文件夹：该文件夹已存在但不是以前安装的 Tapdeck，或需经过链接访问，或其他用户可以移动它。请选择一个新文件夹，例如 Program Files 下的文件夹。"
LangString FolderRefusedText ${LANG_GERMAN} "Tapdeck kann nicht in den gewählten Ordner installiert werden: Er existiert bereits ohne frühere Tapdeck-Installation, wird über einen Link erreicht oder kann von anderen Benutzern verschoben werden. Bitte wählen Sie einen neuen Ordner, zum Beispiel unter Program Files."
LangString FolderRefusedText ${LANG_TRADCHINESE} "無法將 Tapdeck 安裝到所選資料夾：該資料夾已存在但不是先前安裝的 Tapdeck，或需經過連結存取，或其他使用者可以移動它。請選擇新的資料夾，例如 Program Files 下的資料夾。"
LangString FolderRefusedText ${LANG_ITALIAN} "Impossibile installare Tapdeck nella cartella scelta: esiste già senza un'installazione precedente di Tapdeck, è raggiunta tramite un collegamento oppure altri utenti potrebbero spostarla. Scegliere una nuova cartella, ad esempio in Program Files."
LangString FolderRefusedText ${LANG_SPANISH} "No se puede instalar Tapdeck en la carpeta elegida: ya existe sin una instalación anterior de Tapdeck, se llega a ella a través de un vínculo u otros usuarios podrían moverla. Elija una carpeta nueva, por ejemplo en Program Files."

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

; Set when the earlier installation is to be moved aside (see ProtectInstallFolder).
Var MoveEarlierAside

; Prepares the program folder before anything is changed (see above): the folder the
; machine's settings name for the installed product may exist, any other must not.
; A folder refused, or one that cannot take its access list (a file system without
; access lists, an earlier installation holding what cannot be reset), ends the setup
; without a change. An earlier installation that users could change is left as it is
; here: MoveEarlierInstallationAside moves it once nothing runs from it (Windows
; renames no folder a running program has a file of open).
Function ProtectInstallFolder
  StrCpy $1 0
  ReadRegStr $0 HKLM "${APP_PATHS_KEY}\Tapdeck.exe" "Path"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    StrCpy $1 1
  ${EndIf}
  InstallTrust::PrepareFolder "$INSTDIR" $1 "$PROGRAMFILES" "$PROGRAMFILES64"
  Pop $0
  StrCpy $MoveEarlierAside 0
  ${If} $0 == "aside"
    StrCpy $MoveEarlierAside 1
  ${ElseIf} $0 == ${EXIT_FOLDER_REFUSED}
    !insertmacro RefuseSetup "$(FolderRefusedText)" ${EXIT_FOLDER_REFUSED}
  ${ElseIf} $0 != 0
    !insertmacro RefuseSetup "$(FolderNotProtectedText)" ${EXIT_FOLDER_NOT_PROTECTED}
  ${EndIf}
FunctionEnd

; The earlier installation users could change goes aside whole, to "<folder> (earlier
; installation N)" beside it, and the folder is made afresh: what the setup installs
; and registers names the new folder, never the one moved aside. Nothing is taken
; over from it: the product keeps its settings and item lists in the registry and the
; users' profiles, and every program file comes from this setup.
Function MoveEarlierInstallationAside
  ${If} $MoveEarlierAside != 1
    Return
  ${EndIf}
  InstallTrust::MoveAside "$INSTDIR" "$PROGRAMFILES" "$PROGRAMFILES64"
  Pop $0
  ${If} $0 == 0
    Pop $1
    DetailPrint "$1"
  ${ElseIf} $0 == ${EXIT_FOLDER_REFUSED}
    !insertmacro RefuseSetup "$(EarlierInUseText)" ${EXIT_FOLDER_REFUSED}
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

; Pushes 1 while a process runs one of the program folder's updaters, else 0. Only
; administrators can put a program file there: a process that runs one is the
; product's own updater, whatever names or mutexes other processes hold.
Function ${un}UpdaterRuns
  InstallTrust::AnyRuns "$INSTDIR\${DOWNLOAD_MANAGER_EXE}|$INSTDIR\${COPY_MANAGER_EXE}|$INSTDIR\${FIRMWARE_UPDATER_EXE}"
FunctionEnd

; Waits 30 seconds by the clock, however long each look at the processes takes.
Function ${un}CloseRunningUpdaters
  Call ${un}AskUpdatersToClose
  System::Call 'kernel32::GetTickCount() i .R8'
  ${Do}
    Call ${un}UpdaterRuns
    Pop $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::GetTickCount() i .R9'
    IntOp $R9 $R9 - $R8
    ${If} $R9 > 30000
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
