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

; Where the updaters look for news, and the file names they use in their folders
; (the firmware updater's are its own defaults; the local update list is named after
; its root element).
!define UPDATE_SERVER "http://update.ostrel.com"
!define AU_URL_VERINFO "${UPDATE_SERVER}/Tapdeck/verinfo.xml"
!define AU_TEMPFILE "verinfo_tf.xml"
!define AU_PATCHINFOFILE "LocalUpdateInfo.xml"
!define AU_BANNERINFO "${UPDATE_SERVER}/Tapdeck/banner/bannerinfo.xml"
!define FU_URL_VERINFO "${UPDATE_SERVER}/Tapdeck/verinfo_hw.xml"
!define FU_TEMPFILE "verinfo_hw_tf.xml"
; The publisher's public key every update is signed with (ECDSA P-256, X then Y):
; the same key the updaters have built in, kept as a setting so that it can be
; replaced without a new build.
!define AU_PUBLIC_KEY "8c9d113b5610d33f0021bbfafba418d34df5d743498881ce52bd2d903821e674e3728a01bb98b03941110bb938b5ccf860bf0612bab64f194c65636b7ef59ca1"
; Every program's language files lie in one folder of the program folder.
!define LANGUAGE_FOLDER "Lang"

; How a running manager is found and asked to quit: its single-instance mutex, and
; the updaters' registered message with the code that closes the manager.
!define MANAGER_MUTEX "PALMOUIMAN_63AB1FC5-43B0-4116-9533-DFFD67A7BE97"
!define AUTOUPDATE_MESSAGE "Tapdeck AUTOUPDATE Apps IPC Msg"
!define AU_QUIT_MANAGER 1003

; The components of other products that the programs load or start from their own
; folder, which no setup of ours installs: the USB-tree library, the display control
; variant of Windows 7 to 8.1, the audio-endpoint library, the on-screen keyboard
; program and the display-helper tool the manager's troubleshooter runs.
!define OUTSIDE_COMPONENTS "Wirelet.dll|Palmora_Varu_w7.dll|uQRVA.dll|PalmoUITextInput.exe|RazaveSvc.exe"
; What the setup did with an earlier installation it moved aside (in %TEMP%).
!define SETUP_NOTE_FILE "Tapdeck Setup.txt"
; The machine value (under PRODUCT_KEY) that names the earlier installation's folder a
; setup could not move aside, and unregistered: no program starts anything from it, and
; the next setup into that folder takes it for the installed product's.
!define UNREGISTERED_FOLDER "UnregisteredFolder"
