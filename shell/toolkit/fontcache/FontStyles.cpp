/*
 * Holds the fixed table of text styles and looks a style up by its id. The font cache turns a row
 * into a text helper, so a change here shows the next time that style's font is made.
 */
#include "fontcache/FontStyles.h"

namespace {

// COLORREF keeps red in the low byte: 0x93C6FF in the table is red FF, green C6, blue 93.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0x444444;

// Shadow settings: colour, alpha, offset, blur.
#define NO_SHADOW false, 0, 0, 0, 0
// Fills the last five fields of FontStyle, so the order here must follow the struct; NO_SHADOW
// does the same with zeros.
#define SHADOW(colour, alpha, offset, blur) true, colour, alpha, offset, blur

// The two numbers after the id are base size and minimum size, and the flag after the colour is
// fixedColor.
const FontStyle kStyles[] = {
    {1000, 12, 7.5, false, kBlack, false, NO_SHADOW},
    {1001, 40, 0, false, kBlack, false, NO_SHADOW},
    {1002, 40, 0, false, kBlack, false, NO_SHADOW},
    {1003, 40, 0, false, kBlack, false, SHADOW(kBlack, 127, 2, 3)},
    {1004, 30, 0, false, kGrey, false, NO_SHADOW},
    {1005, 30, 0, false, kBlack, false, SHADOW(kBlack, 127, 1, 1)},
    {1006, 27.48, 0, false, kBlack, false, SHADOW(kBlack, 127, 1, 1)},
    {1007, 35, 0, true, kWhite, false, SHADOW(kBlack, 127, 1, 1)},
    {1008, 18, 0, true, kWhite, false, SHADOW(kBlack, 127, 1, 1)},
    {1009, 25, 0, false, kBlack, false, SHADOW(kBlack, 127, 1, 1)},
    {1010, 25, 0, false, kGrey, false, SHADOW(kBlack, 127, 1, 1)},
    {1011, 20, 0, false, kBlack, false, SHADOW(kBlack, 127, 1, 1)},
    {1030, 65, 0, false, kBlack, false, SHADOW(kBlack, 127, 1, 1)},
    {1031, 38, 0, false, kBlack, false, SHADOW(kBlack, 127, 1, 1)},
    {1032, 30, 0, false, kGrey, false, NO_SHADOW},
    {1050, 24, 0, true, kBlack, false, NO_SHADOW},
    {1051, 24, 0, true, kWhite, false, NO_SHADOW},
    {1052, 32, 0, true, kWhite, false, NO_SHADOW},
    {1060, 35, 0, false, kWhite, false, SHADOW(kBlack, 127, 1, 1)},
    {1061, 30, 0, false, kWhite, false, SHADOW(kBlack, 127, 1, 1)},
    {1103, 58, 0, false, kBlack, false, SHADOW(kWhite, 127, 1, 1)},
    {1104, 36, 0, false, kBlack, false, NO_SHADOW},
    {1105, 42, 0, false, kBlack, false, SHADOW(kWhite, 127, 1, 1)},
    {1110, 58, 0, false, kWhite, false, SHADOW(kWhite, 127, 1, 1)},
    {1111, 36, 0, false, kWhite, false, NO_SHADOW},
    {1112, 42, 0, false, kWhite, false, SHADOW(kWhite, 127, 1, 1)},
    {1113, 56, 0, false, 0x93C6FF, true, NO_SHADOW},
    {1114, 56, 0, false, 0x0BD089, true, NO_SHADOW},
    {1115, 56, 0, false, 0x09C2FE, true, NO_SHADOW},
    {1116, 16, 7.5, false, kBlack, false, NO_SHADOW},
    {1117, 17, 0, true, kBlack, false, NO_SHADOW},
    {1118, 36, 0, true, kWhite, false, NO_SHADOW},
};

#undef NO_SHADOW
#undef SHADOW

}  // namespace

const FontStyle* FindFontStyle(int id) {
    // The ids have gaps, so the row is searched for, not indexed; of two rows with one id the
    // first would win.
    for (const FontStyle& style : kStyles)
        if (style.id == id) return &style;
    return nullptr;
}
