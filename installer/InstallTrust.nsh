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

; What the setup did with an earlier installation it moved aside, or why it could not
; (see MoveEarlierInstallationAside).
LangString EarlierMovedText ${LANG_ENGLISH} "Other users could change the installed Tapdeck's folder, so Setup moved it aside, to:"
LangString EarlierMovedText ${LANG_KOREAN} "다른 사용자가 설치된 Tapdeck 폴더를 변경할 수 있어 설치 프로그램이 이 폴더를 다음 위치로 옮겼습니다:"
LangString EarlierMovedText ${LANG_FRENCH} "D'autres utilisateurs pouvaient modifier le dossier de Tapdeck installé : l'installation l'a mis de côté, dans :"
LangString EarlierMovedText ${LANG_JAPANESE} "インストール済みの Tapdeck のフォルダーは他のユーザーが変更できるため、セットアップはこれを次の場所に移しました:"
LangString EarlierMovedText ${LANG_SIMPCHINESE} "其他用户可以更改已安装的 Tapdeck 的文件夹，因此安装程序已将其移至："
LangString EarlierMovedText ${LANG_GERMAN} "Andere Benutzer konnten den Ordner des installierten Tapdeck ändern. Das Setup hat ihn deshalb verschoben, nach:"
LangString EarlierMovedText ${LANG_TRADCHINESE} "其他使用者可以變更已安裝的 Tapdeck 的資料夾，因此安裝程式已將其移至："
LangString EarlierMovedText ${LANG_ITALIAN} "Altri utenti potevano modificare la cartella di Tapdeck installato: l'installazione l'ha spostata da parte, in:"
LangString EarlierMovedText ${LANG_SPANISH} "Otros usuarios podían cambiar la carpeta de Tapdeck instalado: la instalación la ha apartado, a:"

LangString TakenAsideText ${LANG_ENGLISH} "While Setup worked, another program put something at the folder's path. Setup moved that aside as well; it is not Tapdeck's (look through it, and delete it):"
LangString TakenAsideText ${LANG_KOREAN} "설치하는 동안 다른 프로그램이 폴더 경로에 무언가를 만들었습니다. 설치 프로그램이 이것도 옆으로 옮겼습니다. Tapdeck의 것이 아니므로 내용을 확인한 후 삭제하십시오:"
LangString TakenAsideText ${LANG_FRENCH} "Pendant l'installation, un autre programme a placé quelque chose à l'emplacement du dossier. L'installation l'a aussi mis de côté ; cela n'appartient pas à Tapdeck (examinez-le, puis supprimez-le) :"
LangString TakenAsideText ${LANG_JAPANESE} "セットアップ中に別のプログラムがフォルダーのパスに何かを置きました。セットアップはこれも別の場所に移しました。Tapdeck のものではありません (内容を確認してから削除してください):"
LangString TakenAsideText ${LANG_SIMPCHINESE} "安装期间，另一个程序在该文件夹的路径上放置了内容。安装程序也已将其移开；它不属于 Tapdeck（请检查后删除）："
LangString TakenAsideText ${LANG_GERMAN} "Während das Setup arbeitete, hat ein anderes Programm etwas unter dem Pfad des Ordners abgelegt. Das Setup hat auch dies verschoben; es gehört nicht zu Tapdeck (sehen Sie es durch und löschen Sie es):"
LangString TakenAsideText ${LANG_TRADCHINESE} "安裝期間，另一個程式在該資料夾的路徑上放置了內容。安裝程式也已將其移開；它不屬於 Tapdeck（請檢查後刪除）："
LangString TakenAsideText ${LANG_ITALIAN} "Durante l'installazione un altro programma ha messo qualcosa nel percorso della cartella. L'installazione ha spostato da parte anche questo; non appartiene a Tapdeck (controllarlo ed eliminarlo):"
LangString TakenAsideText ${LANG_SPANISH} "Mientras trabajaba la instalación, otro programa puso algo en la ruta de la carpeta. La instalación también lo ha apartado; no es de Tapdeck (revíselo y elimínelo):"

LangString OutsideLeftText ${LANG_ENGLISH} "Components of other products that Tapdeck uses from its folder, and that Setup does not install, were left in the moved folder, and Setup does not bring them over (other users could have changed them):"
LangString OutsideLeftText ${LANG_KOREAN} "Tapdeck이 자신의 폴더에서 사용하지만 설치 프로그램이 설치하지 않는 다른 제품의 구성 요소가 옮긴 폴더에 남아 있으며, 설치 프로그램은 이를 가져오지 않습니다(다른 사용자가 변경했을 수 있음):"
LangString OutsideLeftText ${LANG_FRENCH} "Des composants d'autres produits que Tapdeck utilise depuis son dossier, et que l'installation n'installe pas, sont restés dans le dossier mis de côté ; l'installation ne les reprend pas (d'autres utilisateurs ont pu les modifier) :"
LangString OutsideLeftText ${LANG_JAPANESE} "Tapdeck が自分のフォルダーから使用し、セットアップがインストールしない他の製品のコンポーネントが移したフォルダーに残っています。他のユーザーが変更した可能性があるため、セットアップはこれらを引き継ぎません:"
LangString OutsideLeftText ${LANG_SIMPCHINESE} "Tapdeck 从其文件夹中使用、但安装程序不安装的其他产品的组件留在了移开的文件夹中，安装程序不会将其带回（其他用户可能已更改它们）："
LangString OutsideLeftText ${LANG_GERMAN} "Komponenten anderer Produkte, die Tapdeck aus seinem Ordner verwendet und die das Setup nicht installiert, sind im verschobenen Ordner geblieben; das Setup übernimmt sie nicht (andere Benutzer könnten sie geändert haben):"
LangString OutsideLeftText ${LANG_TRADCHINESE} "Tapdeck 從其資料夾中使用、但安裝程式不安裝的其他產品的元件留在了移開的資料夾中，安裝程式不會將其帶回（其他使用者可能已變更它們）："
LangString OutsideLeftText ${LANG_ITALIAN} "Componenti di altri prodotti che Tapdeck usa dalla propria cartella, e che l'installazione non installa, sono rimasti nella cartella spostata; l'installazione non li riprende (altri utenti potrebbero averli modificati):"
LangString OutsideLeftText ${LANG_SPANISH} "Componentes de otros productos que Tapdeck usa desde su carpeta, y que la instalación no instala, se han quedado en la carpeta apartada; la instalación no los recupera (otros usuarios podrían haberlos cambiado):"

LangString OutsideRestoreText ${LANG_ENGLISH} "Until they are back, the features that use them do not work (the on-screen keyboard, the volume, the pairing of touch monitors, display control on Windows 7 to 8.1). To restore them, reinstall the products they come with (the touch monitor's and the display adapter's software), or check each one (its digital signature) and copy it into:"
LangString OutsideRestoreText ${LANG_KOREAN} "이 구성 요소가 돌아올 때까지 이를 사용하는 기능(화상 키보드, 볼륨, 터치 모니터 페어링, Windows 7~8.1의 디스플레이 제어)이 작동하지 않습니다. 복원하려면 해당 제품(터치 모니터 및 디스플레이 어댑터 소프트웨어)을 다시 설치하거나, 각 구성 요소를 확인(디지털 서명)한 후 다음 폴더에 복사하십시오:"
LangString OutsideRestoreText ${LANG_FRENCH} "Tant qu'ils ne sont pas revenus, les fonctions qui les utilisent ne marchent pas (clavier à l'écran, volume, appariement des moniteurs tactiles, contrôle de l'affichage sous Windows 7 à 8.1). Pour les rétablir, réinstallez les produits qui les fournissent (logiciels du moniteur tactile et de l'adaptateur d'affichage), ou vérifiez chacun (sa signature numérique) et copiez-le dans :"
LangString OutsideRestoreText ${LANG_JAPANESE} "これらが戻るまで、これらを使う機能 (スクリーン キーボード、音量、タッチ モニターのペアリング、Windows 7 から 8.1 でのディスプレイ制御) は動作しません。復元するには、これらを含む製品 (タッチ モニターとディスプレイ アダプターのソフトウェア) を再インストールするか、それぞれを確認 (デジタル署名) してから次のフォルダーにコピーしてください:"
LangString OutsideRestoreText ${LANG_SIMPCHINESE} "在它们恢复之前，使用它们的功能（屏幕键盘、音量、触摸显示器配对、Windows 7 至 8.1 上的显示控制）无法工作。要恢复它们，请重新安装提供它们的产品（触摸显示器和显示适配器的软件），或检查每个组件（其数字签名）后将其复制到："
LangString OutsideRestoreText ${LANG_GERMAN} "Bis sie wieder da sind, funktionieren die Funktionen nicht, die sie verwenden (Bildschirmtastatur, Lautstärke, Zuordnung der Touch-Monitore, Anzeigesteuerung unter Windows 7 bis 8.1). Um sie wiederherzustellen, installieren Sie die Produkte erneut, mit denen sie kommen (die Software des Touch-Monitors und des Grafikadapters), oder prüfen Sie jede (ihre digitale Signatur) und kopieren Sie sie nach:"
LangString OutsideRestoreText ${LANG_TRADCHINESE} "在它們恢復之前，使用它們的功能（螢幕小鍵盤、音量、觸控顯示器配對、Windows 7 至 8.1 上的顯示控制）無法運作。若要恢復，請重新安裝提供它們的產品（觸控顯示器和顯示卡的軟體），或檢查每個元件（其數位簽章）後將其複製到："
LangString OutsideRestoreText ${LANG_ITALIAN} "Finché non tornano, le funzioni che li usano non funzionano (tastiera su schermo, volume, abbinamento dei monitor touch, controllo dello schermo su Windows da 7 a 8.1). Per ripristinarli, reinstallare i prodotti con cui vengono forniti (il software del monitor touch e dell'adattatore video), oppure controllarli uno per uno (la firma digitale) e copiarli in:"
LangString OutsideRestoreText ${LANG_SPANISH} "Hasta que vuelvan, las funciones que los usan no funcionan (teclado en pantalla, volumen, emparejamiento de monitores táctiles, control de pantalla en Windows 7 a 8.1). Para recuperarlos, vuelva a instalar los productos con los que vienen (el software del monitor táctil y del adaptador de pantalla), o compruebe cada uno (su firma digital) y cópielo en:"

LangString EarlierTakenText ${LANG_ENGLISH} "But another program put something at the folder's path meanwhile, which Setup could not move aside, so Tapdeck is not installed. Setup removed what named that path: Tapdeck's start-up entry, Start-menu entries, program registrations and uninstall entry. Please look at what lies at the path (it is not Tapdeck's), remove it, and run Setup again:"
LangString EarlierTakenText ${LANG_KOREAN} "그러나 그동안 다른 프로그램이 폴더 경로에 무언가를 만들었고 설치 프로그램이 이를 옮길 수 없어 Tapdeck이 설치되지 않았습니다. 설치 프로그램은 이 경로를 가리키던 Tapdeck의 시작 항목, 시작 메뉴 항목, 프로그램 등록 및 제거 항목을 제거했습니다. 이 경로에 있는 것(Tapdeck의 것이 아님)을 확인하여 제거한 후 설치를 다시 실행하십시오:"
LangString EarlierTakenText ${LANG_FRENCH} "Mais un autre programme a placé entre-temps quelque chose à l'emplacement du dossier, que l'installation n'a pas pu mettre de côté : Tapdeck n'est pas installé. L'installation a supprimé ce qui désignait cet emplacement : l'entrée de démarrage de Tapdeck, ses entrées du menu Démarrer, ses inscriptions de programme et son entrée de désinstallation. Examinez ce qui s'y trouve (cela n'appartient pas à Tapdeck), supprimez-le et relancez l'installation :"
LangString EarlierTakenText ${LANG_JAPANESE} "しかし、その間に別のプログラムがフォルダーのパスに何かを置き、セットアップはそれを移せなかったため、Tapdeck はインストールされていません。セットアップはこのパスを指していたもの (Tapdeck のスタートアップ項目、スタート メニュー項目、プログラムの登録、アンインストール項目) を削除しました。このパスにあるもの (Tapdeck のものではありません) を確認して削除し、セットアップをもう一度実行してください:"
LangString EarlierTakenText ${LANG_SIMPCHINESE} "但在此期间，另一个程序在该文件夹的路径上放置了内容，安装程序无法将其移开，因此未安装 Tapdeck。安装程序已删除指向该路径的内容：Tapdeck 的启动项、开始菜单项、程序注册和卸载项。请检查该路径上的内容（它不属于 Tapdeck），将其删除后重新运行安装程序："
LangString EarlierTakenText ${LANG_GERMAN} "Aber ein anderes Programm hat inzwischen etwas unter dem Pfad des Ordners abgelegt, das das Setup nicht verschieben konnte: Tapdeck ist nicht installiert. Das Setup hat entfernt, was auf diesen Pfad verwies: den Autostart-Eintrag von Tapdeck, seine Startmenü-Einträge, seine Programmregistrierungen und seinen Deinstallationseintrag. Bitte sehen Sie sich an, was unter dem Pfad liegt (es gehört nicht zu Tapdeck), entfernen Sie es und starten Sie das Setup erneut:"
LangString EarlierTakenText ${LANG_TRADCHINESE} "但在此期間，另一個程式在該資料夾的路徑上放置了內容，安裝程式無法將其移開，因此未安裝 Tapdeck。安裝程式已移除指向該路徑的內容：Tapdeck 的啟動項目、開始功能表項目、程式登錄和解除安裝項目。請檢查該路徑上的內容（它不屬於 Tapdeck），將其移除後重新執行安裝程式："
LangString EarlierTakenText ${LANG_ITALIAN} "Ma nel frattempo un altro programma ha messo qualcosa nel percorso della cartella, che l'installazione non ha potuto spostare: Tapdeck non è installato. L'installazione ha rimosso ciò che indicava quel percorso: la voce di avvio di Tapdeck, le voci del menu Start, le registrazioni del programma e la voce di disinstallazione. Controllare ciò che si trova nel percorso (non appartiene a Tapdeck), rimuoverlo ed eseguire di nuovo l'installazione:"
LangString EarlierTakenText ${LANG_SPANISH} "Pero otro programa puso algo mientras tanto en la ruta de la carpeta, que la instalación no pudo apartar: Tapdeck no está instalado. La instalación ha quitado lo que nombraba esa ruta: la entrada de inicio de Tapdeck, sus entradas del menú Inicio, sus registros de programa y su entrada de desinstalación. Revise lo que hay en la ruta (no es de Tapdeck), quítelo y vuelva a ejecutar la instalación:"

LangString EarlierNoNameText ${LANG_ENGLISH} "Other users could change the installed Tapdeck's folder, so Setup moves it aside, but every name it would take beside it, up to '(earlier installation 999)', is used. Please delete the earlier installations you no longer need and run Setup again."
LangString EarlierNoNameText ${LANG_KOREAN} "다른 사용자가 설치된 Tapdeck 폴더를 변경할 수 있어 설치 프로그램이 이 폴더를 옆으로 옮기려 하지만, '(earlier installation 999)'까지 사용할 수 있는 이름이 모두 사용 중입니다. 더 이상 필요 없는 이전 설치를 삭제한 후 설치를 다시 실행하십시오."
LangString EarlierNoNameText ${LANG_FRENCH} "D'autres utilisateurs pourraient modifier le dossier de Tapdeck installé : l'installation le met de côté, mais tous les noms possibles à côté, jusqu'à « (earlier installation 999) », sont pris. Supprimez les installations antérieures devenues inutiles et relancez l'installation."
LangString EarlierNoNameText ${LANG_JAPANESE} "インストール済みの Tapdeck のフォルダーは他のユーザーが変更できるため、セットアップはこれを別の場所に移しますが、'(earlier installation 999)' までの名前がすべて使われています。不要になった以前のインストールを削除してから、セットアップをもう一度実行してください。"
LangString EarlierNoNameText ${LANG_SIMPCHINESE} "其他用户可以更改已安装的 Tapdeck 的文件夹，因此安装程序要将其移开，但直到“(earlier installation 999)”的所有名称均已被使用。请删除不再需要的早期安装后重新运行安装程序。"
LangString EarlierNoNameText ${LANG_GERMAN} "Andere Benutzer könnten den Ordner des installierten Tapdeck ändern. Das Setup verschiebt ihn deshalb, aber alle Namen daneben bis „(earlier installation 999)“ sind vergeben. Bitte löschen Sie die früheren Installationen, die Sie nicht mehr brauchen, und starten Sie das Setup erneut."
LangString EarlierNoNameText ${LANG_TRADCHINESE} "其他使用者可以變更已安裝的 Tapdeck 的資料夾，因此安裝程式要將其移開，但直到「(earlier installation 999)」的所有名稱均已被使用。請刪除不再需要的先前安裝後重新執行安裝程式。"
LangString EarlierNoNameText ${LANG_ITALIAN} "Altri utenti potrebbero modificare la cartella di Tapdeck installato: l'installazione la sposta da parte, ma tutti i nomi possibili accanto, fino a '(earlier installation 999)', sono già usati. Eliminare le installazioni precedenti non più necessarie ed eseguire di nuovo l'installazione."
LangString EarlierNoNameText ${LANG_SPANISH} "Otros usuarios podrían cambiar la carpeta de Tapdeck instalado: la instalación la aparta, pero todos los nombres posibles a su lado, hasta '(earlier installation 999)', están usados. Elimine las instalaciones anteriores que ya no necesite y vuelva a ejecutar la instalación."

LangString EarlierAboveText ${LANG_ENGLISH} "Other users could change the installed Tapdeck's folder, so Setup moves it aside, but a folder above it is now missing or a link, or other users could now move it. Please choose a new folder, for example in Program Files."
LangString EarlierAboveText ${LANG_KOREAN} "다른 사용자가 설치된 Tapdeck 폴더를 변경할 수 있어 설치 프로그램이 이 폴더를 옆으로 옮기려 하지만, 상위 폴더가 없거나 링크이거나 다른 사용자가 옮길 수 있게 되었습니다. Program Files 아래 등 새 폴더를 선택하십시오."
LangString EarlierAboveText ${LANG_FRENCH} "D'autres utilisateurs pourraient modifier le dossier de Tapdeck installé : l'installation le met de côté, mais un dossier au-dessus manque désormais, est un lien, ou d'autres utilisateurs peuvent maintenant le déplacer. Choisissez un nouveau dossier, par exemple dans Program Files."
LangString EarlierAboveText ${LANG_JAPANESE} "インストール済みの Tapdeck のフォルダーは他のユーザーが変更できるため、セットアップはこれを別の場所に移しますが、その上のフォルダーが存在しないか、リンクであるか、他のユーザーが移動できるようになっています。Program Files の下など、新しいフォルダーを選択してください。"
LangString EarlierAboveText ${LANG_SIMPCHINESE} "其他用户可以更改已安装的 Tapdeck 的文件夹，因此安装程序要将其移开，但其上层文件夹现在不存在、是链接，或其他用户现在可以移动它。请选择一个新文件夹，例如 Program Files 下的文件夹。"
LangString EarlierAboveText ${LANG_GERMAN} "Andere Benutzer könnten den Ordner des installierten Tapdeck ändern. Das Setup verschiebt ihn deshalb, aber ein Ordner darüber fehlt nun, ist ein Link oder kann jetzt von anderen Benutzern verschoben werden. Bitte wählen Sie einen neuen Ordner, zum Beispiel unter Program Files."
LangString EarlierAboveText ${LANG_TRADCHINESE} "其他使用者可以變更已安裝的 Tapdeck 的資料夾，因此安裝程式要將其移開，但其上層資料夾現在不存在、是連結，或其他使用者現在可以移動它。請選擇新的資料夾，例如 Program Files 下的資料夾。"
LangString EarlierAboveText ${LANG_ITALIAN} "Altri utenti potrebbero modificare la cartella di Tapdeck installato: l'installazione la sposta da parte, ma una cartella superiore ora manca, è un collegamento oppure altri utenti ora possono spostarla. Scegliere una nuova cartella, ad esempio in Program Files."
LangString EarlierAboveText ${LANG_SPANISH} "Otros usuarios podrían cambiar la carpeta de Tapdeck instalado: la instalación la aparta, pero una carpeta superior ahora falta, es un vínculo u otros usuarios pueden moverla ahora. Elija una carpeta nueva, por ejemplo en Program Files."

; Told with every refusal after the earlier installation was found to be one users could
; change, when it stays at the folder's path (see MoveEarlierInstallationAside).
LangString EarlierUnregisteredText ${LANG_ENGLISH} "Until Setup installs it again, Tapdeck is not registered: Setup removed what named the folder, so that nothing starts from it (Tapdeck's start-up entry, Start-menu entries, program registrations and uninstall entry)."
LangString EarlierUnregisteredText ${LANG_KOREAN} "설치 프로그램이 다시 설치할 때까지 Tapdeck은 등록되지 않습니다. 이 폴더에서 아무것도 시작되지 않도록 설치 프로그램이 이 폴더를 가리키던 것(Tapdeck의 시작 항목, 시작 메뉴 항목, 프로그램 등록 및 제거 항목)을 제거했습니다."
LangString EarlierUnregisteredText ${LANG_FRENCH} "Jusqu'à ce que l'installation le réinstalle, Tapdeck n'est pas inscrit : l'installation a supprimé ce qui désignait ce dossier, afin que rien n'y soit démarré (l'entrée de démarrage de Tapdeck, ses entrées du menu Démarrer, ses inscriptions de programme et son entrée de désinstallation)."
LangString EarlierUnregisteredText ${LANG_JAPANESE} "セットアップがもう一度インストールするまで、Tapdeck は登録されていません。このフォルダーから何も起動されないように、セットアップはこのフォルダーを指していたもの (Tapdeck のスタートアップ項目、スタート メニュー項目、プログラムの登録、アンインストール項目) を削除しました。"
LangString EarlierUnregisteredText ${LANG_SIMPCHINESE} "在安装程序重新安装之前，Tapdeck 处于未注册状态：为使任何程序都不会从该文件夹启动，安装程序已删除指向该文件夹的内容（Tapdeck 的启动项、开始菜单项、程序注册和卸载项）。"
LangString EarlierUnregisteredText ${LANG_GERMAN} "Bis das Setup es erneut installiert, ist Tapdeck nicht registriert: Das Setup hat entfernt, was auf diesen Ordner verwies, damit nichts aus ihm startet (den Autostart-Eintrag von Tapdeck, seine Startmenü-Einträge, seine Programmregistrierungen und seinen Deinstallationseintrag)."
LangString EarlierUnregisteredText ${LANG_TRADCHINESE} "在安裝程式重新安裝之前，Tapdeck 處於未登錄狀態：為使任何程式都不會從該資料夾啟動，安裝程式已移除指向該資料夾的內容（Tapdeck 的啟動項目、開始功能表項目、程式登錄和解除安裝項目）。"
LangString EarlierUnregisteredText ${LANG_ITALIAN} "Finché l'installazione non lo installa di nuovo, Tapdeck non è registrato: l'installazione ha rimosso ciò che indicava la cartella, perché nulla venga avviato da essa (la voce di avvio di Tapdeck, le voci del menu Start, le registrazioni del programma e la voce di disinstallazione)."
LangString EarlierUnregisteredText ${LANG_SPANISH} "Hasta que la instalación lo vuelva a instalar, Tapdeck no está registrado: la instalación ha quitado lo que nombraba la carpeta, para que nada se inicie desde ella (la entrada de inicio de Tapdeck, sus entradas del menú Inicio, sus registros de programa y su entrada de desinstalación)."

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
  InstallTrust::RemoveNotes "$TEMP" "${SETUP_NOTE_FILE}"
  ; The installed product's folder, or the one a refused setup left unregistered.
  StrCpy $1 0
  ReadRegStr $0 HKLM "${APP_PATHS_KEY}\Tapdeck.exe" "Path"
  ReadRegStr $2 HKLM "${PRODUCT_KEY}" "${UNREGISTERED_FOLDER}"
  ${If} $0 == $INSTDIR
  ${OrIf} $2 == $INSTDIR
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

; What the setup tells of the earlier installation it moved aside, or of why it could
; not move it: in interactive use in messages, always in the details list and in the
; note "%TEMP%\${SETUP_NOTE_FILE}" of the account the setup runs as, which is what a
; silent setup's caller can read (written anew by each setup that reaches this step,
; and removed by every other). A setup run as the system has the Windows temporary
; folder there, where every user may make files: the plug-in makes the note as a new
; file and never opens what lies at its name, and when something there cannot be
; removed, the note takes the first name it can of "Tapdeck Setup (2).txt" to "(9)"
; (installer/trust/SetupNote.h). The note is written piece by piece, through the one
; handle it was made with: an NSIS string holds at most 1024 characters, and the note
; names up to five folders.
Var SetupNote

Function StartSetupNote
  InstallTrust::MakeNote "$TEMP" "${SETUP_NOTE_FILE}"
  Pop $SetupNote
  Pop $R8  ; where it lies
  ${If} $R8 != ""
    DetailPrint "$R8"
  ${EndIf}
FunctionEnd

; Pops the piece.
Function AddToSetupNote
  Exch $R9
  DetailPrint "$R9"
  InstallTrust::AddToNote $SetupNote "$R9"
  Pop $R9
FunctionEnd

Function EndSetupNote
  InstallTrust::CloseNote $SetupNote
  StrCpy $SetupNote 0
FunctionEnd

!macro AddToSetupNote text
  Push "${text}"
  Call AddToSetupNote
!macroend

!macro TellAdministrator text
  ${IfNot} ${Silent}
    MessageBox MB_OK|MB_ICONINFORMATION "${text}"
  ${EndIf}
!macroend

; The earlier installation users could change goes aside whole, to "<folder> (earlier
; installation N)" beside it, and the folder is made afresh: what the setup installs
; and registers names the new folder, never the one moved aside. Nothing is taken
; over from it: the product keeps its settings and item lists in the registry and the
; users' profiles, and every program file comes from this setup. The outside
; components the product loads from its folder (no setup of ours brings them) stay in
; the moved folder too, as anything users could have changed: the setup names those it
; left there, and how to bring them back. A setup that cannot move it, or cannot make
; the folder after the move, removes every registration that names the path before it
; ends: none may name what users could change (the earlier installation, which stays
; at the path), nor what someone else put there (another program's, which could not be
; moved aside in turn); the updater would start the copy manager elevated from there,
; an administrator the uninstaller. The earlier installation that stays is kept in
; mind for the next setup (UNREGISTERED_FOLDER), which takes it as the installed
; product's folder again.
Function MoveEarlierInstallationAside
  ${If} $MoveEarlierAside != 1
    Return
  ${EndIf}
  InstallTrust::MoveAside "$INSTDIR" "$PROGRAMFILES" "$PROGRAMFILES64" "${OUTSIDE_COMPONENTS}"
  Pop $0  ; the exit code
  Pop $1  ; the cause
  Pop $2  ; where the earlier installation lies now
  Pop $3  ; what took the folder's path meanwhile, moved aside too
  Pop $4  ; the outside components left in the moved folder
  Call StartSetupNote
  ${If} $2 != ""
    !insertmacro AddToSetupNote "$(EarlierMovedText)"
    !insertmacro AddToSetupNote "  $2"
  ${EndIf}
  ${If} $3 != ""
    !insertmacro AddToSetupNote "$(TakenAsideText)"
    !insertmacro AddToSetupNote "  $3"
  ${EndIf}
  ${If} $0 == 0
    ${If} $3 != ""
      !insertmacro TellAdministrator "$(TakenAsideText)$\r$\n$\r$\n$3"
    ${EndIf}
    ${If} $4 != ""
      !insertmacro AddToSetupNote "$(OutsideLeftText)"
      !insertmacro AddToSetupNote "  $4"
      !insertmacro AddToSetupNote "$(OutsideRestoreText)"
      !insertmacro AddToSetupNote "  $INSTDIR"
      !insertmacro TellAdministrator "$(OutsideLeftText)$\r$\n$4$\r$\n$\r$\n$(OutsideRestoreText)$\r$\n$INSTDIR"
    ${EndIf}
    Call EndSetupNote
    Return
  ${EndIf}
  !insertmacro RemoveFolderRegistrations
  ${If} $1 == "taken"
    DeleteRegValue HKLM "${PRODUCT_KEY}" "${UNREGISTERED_FOLDER}"
    StrCpy $5 "$(EarlierMovedText)$\r$\n$2$\r$\n$\r$\n$(EarlierTakenText)$\r$\n$INSTDIR"
    !insertmacro AddToSetupNote "$(EarlierTakenText)"
    !insertmacro AddToSetupNote "  $INSTDIR"
  ${Else}
    WriteRegStr HKLM "${PRODUCT_KEY}" "${UNREGISTERED_FOLDER}" "$INSTDIR"
    ${Select} $1
      ${Case} "noname"
        StrCpy $5 "$(EarlierNoNameText)"
      ${Case} "above"
        StrCpy $5 "$(EarlierAboveText)"
      ${Case} "unprotected"
        StrCpy $5 "$(FolderNotProtectedText)"
      ${CaseElse}
        StrCpy $5 "$(EarlierInUseText)"
    ${EndSelect}
    !insertmacro AddToSetupNote "$5"
    !insertmacro AddToSetupNote "$(EarlierUnregisteredText)"
    StrCpy $5 "$5$\r$\n$\r$\n$(EarlierUnregisteredText)"
  ${EndIf}
  Call EndSetupNote
  !insertmacro RefuseSetup "$5" $0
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
