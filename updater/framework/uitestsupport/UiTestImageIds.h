// PNG resources the updater UI tests load (tiny solid pictures, one undecodable).
#pragma once

#define IDP_TEST_RED_8X4 101       // opaque red
#define IDP_TEST_HALFBLUE_4X4 102  // blue at alpha 128
#define IDP_TEST_GREEN_5X3 103     // opaque green, a progress segment
#define IDP_TEST_BLUE_8X4 105      // opaque blue
#define IDP_TEST_GREY_8X4 106      // opaque grey 0x808080
#define IDP_TEST_BLACK_10X10 107   // opaque black, a progress track
#define IDP_TEST_WHITE_20X10 108   // opaque white
#define IDP_TEST_NOT_A_PICTURE 104 // bytes no decoder takes
#define IDP_TEST_MISSING 199       // no such resource
