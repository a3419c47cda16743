; What the installed product is called and the machine values it starts with.

!define PRODUCT_NAME "Tapdeck"
!define PUBLISHER "Ostrel, Inc."
!define MAKER_FOLDER "OSTREL"
!define MANAGER_EXE "Tapdeck Manager.exe"
!define UNINSTALLER "Uninstall.exe"

!define MAKER_KEY "SOFTWARE\OSTREL"
!define PRODUCT_KEY "SOFTWARE\OSTREL\Tapdeck"
!define APP_PATHS_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths"
!define RUN_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Tapdeck Manager"
!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tapdeck"

; The edition passed to the updaters ("SE" 0: "COMMON") and no partner edition.
!define EDITION_SE 0
!define PARTNER_CMPNID 0

; Where the updaters look for news, and the file names they use in their folders.
!define UPDATE_SERVER "http://update.ostrel.com"
!define AU_URL_VERINFO "${UPDATE_SERVER}/Tapdeck/verinfo.xml"
!define AU_TEMPFILE "verinfo_tf.xml"
!define AU_PATCHINFOFILE "patchinfo.xml"
!define FU_URL_VERINFO "${UPDATE_SERVER}/Tapdeck/verinfo_hw.xml"
!define FU_TEMPFILE "verinfo_hw_tf.xml"
; Every program's language files lie in one folder of the program folder.
!define LANGUAGE_FOLDER "Lang"

; How a running manager is found and asked to quit: its single-instance mutex, and
; the updaters' registered message with the code that closes the manager.
!define MANAGER_MUTEX "PALMOUIMAN_63AB1FC5-43B0-4116-9533-DFFD67A7BE97"
!define AUTOUPDATE_MESSAGE "Tapdeck AUTOUPDATE Apps IPC Msg"
!define AU_QUIT_MANAGER 1003
