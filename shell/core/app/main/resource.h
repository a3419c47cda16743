// Resource ids of the main program.
#pragma once
#define IDD_TAPDECK_DIALOG 102
#define IDI_TAPDECK 128
