// Dialog templates of the setting layers. Every layer is created from the bare
// popup template 129; 108 is an older id some layers name at construction.
#pragma once

#define IDD_LAYER_SETTING 129
#define IDD_LAYER_SETTING_OLD 108
