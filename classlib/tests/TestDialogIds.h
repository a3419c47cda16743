/*
 * Resource ids for the dialog that the window tests open modally.
 */
#pragma once
#define IDD_TEST_DIALOG 101
#define IDC_TEST_LABEL 1001
