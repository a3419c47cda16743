#include "InterfacePictures.h"

namespace {

struct IdBlock {
    int first, last;
};

// Blocks of the image table, each the pictures of one bar or page.
constexpr IdBlock kBlocks[] = {
    {30279, 30290},  // the folded float bar's frames, the pages' buttons
    {30000, 30065},  // the open bar: shadow, labels, disc frames, the tabs of every colour scheme
    {30330, 30346},  // the bar's small indicators and their digits
    {10650, 10660},  // the value page's dial, tabs and knob
    {10786, 10789},  // the value page's ring and slider
    {12711, 12733},  // the information page
    {30130, 30132},  // the touch pad
    {30140, 30276},  // the remote control
};

}  // namespace

std::vector<int> InterfacePicturesToDecodeAhead() {
    std::vector<int> ids;
    for (const IdBlock& block : kBlocks)
        for (int id = block.first; id <= block.last; ++id) ids.push_back(id);
    return ids;
}
