// Encoding of report descriptor items.
#include <gtest/gtest.h>

#include "devicesim/ReportDescriptor.h"

namespace {

using devicesim::ReportDescriptor;
using Bytes = std::vector<uint8_t>;

// Compares the bytes the descriptor builder emits with hand-written ones, one chain of calls per
// case. The low two bits of an item's first byte give its data size, with 3 meaning four bytes, so
// 0x0C takes one byte, 0xFFCC two and 0x10000 four, lowest byte first.
TEST(ReportDescriptor, ItemsTakeTheShortestDataThatHoldsTheirValue) {
    struct Case {
        ReportDescriptor descriptor;
        Bytes expected;
    } cases[] = {
        {ReportDescriptor().UsagePage(0x0C), {0x05, 0x0C}},
        {ReportDescriptor().UsagePage(0xFFCC), {0x06, 0xCC, 0xFF}},
        {ReportDescriptor().ReportCount(0x10000), {0x97, 0x00, 0x00, 0x01, 0x00}},
        // Logical limits are signed: 255 needs two bytes, -1 one.
        {ReportDescriptor().LogicalMaximum(255), {0x26, 0xFF, 0x00}},
        {ReportDescriptor().LogicalMinimum(-1), {0x15, 0xFF}},
        {ReportDescriptor().LogicalMinimum(-129), {0x16, 0x7F, 0xFF}},
        {ReportDescriptor().ApplicationCollection().EndCollection(), {0xA1, 0x01, 0xC0}},
        {ReportDescriptor().Input(ReportDescriptor::Variable).Output(ReportDescriptor::Constant).Feature(0),
         {0x81, 0x02, 0x91, 0x01, 0xB1, 0x00}},
        {ReportDescriptor().UsageMinimum(1).UsageMaximum(2).ReportId(3).ReportSize(8),
         {0x19, 0x01, 0x29, 0x02, 0x85, 0x03, 0x75, 0x08}},
    };
    // Zero still takes a data byte, as Feature(0) gives B1 00, while the end of a collection has
    // none.
    for (const Case& c : cases) EXPECT_EQ(c.descriptor.Bytes(), c.expected);
}

}  // namespace
