#include "InterfacePictures.h"

namespace {

struct IdBlock {
    int first, last;
    // Drawn at their own scaled size; else the rows draw them at their tiles' size
    // and they are only decoded ahead.
    bool scaled;
};

// Blocks of the image table, each the pictures of one bar or page.
constexpr IdBlock kBlocks[] = {
    {30279, 30290, true},   // the folded float bar's frames, the pages' buttons
    {10003, 10003, true},   // the ring of a pressed entry
    {30000, 30065, true},   // the open bar: shadow, labels, disc frames, the tabs of every colour scheme
    {30330, 30346, true},   // the bar's small indicators and their digits
    {30100, 30116, false},  // the menu entries' icons
    {31000, 31000, false},  // a level's back entry
    {30300, 30319, false},  // the setting choices' icons
    {22600, 22608, false},  // the power entries' icons
    {10650, 10660, true},   // the value page's dial, tabs and knob
    {10786, 10789, true},   // the value page's ring and slider
    {10722, 10766, false},  // the value page's and the calibration's digits, drawn at their own factors
    {12711, 12733, true},   // the information page
    {30130, 30132, true},   // the touch pad
    {30140, 30276, true},   // the remote control
};

}  // namespace

std::vector<CImageCache::AheadRequest> InterfacePicturesToDecodeAhead() {
    std::vector<CImageCache::AheadRequest> requests;
    for (const IdBlock& block : kBlocks)
        for (int id = block.first; id <= block.last; ++id) requests.push_back({id, block.scaled});
    return requests;
}
