// A key counts as held until ten link notifications without a key packet passed.
#include <gtest/gtest.h>

#include <vector>

#include "HeldKey.h"
#include "touchapi/PmrTouchTypes.h"

namespace {

// The comparison lets a test check a whole list of posts at once, including their order.
struct Posted {
    UINT code;
    WORD key;
    bool operator==(const Posted& o) const { return code == o.code && key == o.key; }
};

// 'K' feeds a key packet of key `value`; 'N' feeds `value` notifications.
struct Step {
    char kind;
    int value;
};

// Feeds the steps to a fresh CHeldKey, so no held key or count carries over between cases, and
// returns its posts in order. The callback writes into posted by reference, so that list is
// declared before the object using it.
std::vector<Posted> Play(const std::vector<Step>& steps) {
    std::vector<Posted> posted;
    CHeldKey held([&](UINT code, WORD key) { posted.push_back({code, key}); });
    for (const Step& step : steps) {
        if (step.kind == 'K')
            held.OnKeyPacket(static_cast<uint8_t>(step.value));
        else
            for (int i = 0; i < step.value; ++i) held.OnNotification();
    }
    return posted;
}

const Posted Down(WORD key) { return {PMRNOTI_KEY_DOWN, key}; }
const Posted Up(WORD key) { return {PMRNOTI_KEY_UP, key}; }

}  // namespace

// The repeat cases show that the ten must be consecutive: 9 quiet notifications, the key again and
// 9 more make 18, yet the key stays held, and one more releases it. A different key doesn't wait
// for the count: after only 3, key 6 forces the release of 5 before its own press.
TEST(HeldKey, KeysGoDownOnceAndUpOnTheTenthQuietNotification) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Posted> posted;
    } const cases[] = {
        {"nine quiet notifications keep it held", {{'K', 5}, {'N', 9}}, {Down(5)}},
        {"the tenth releases it", {{'K', 5}, {'N', 10}}, {Down(5), Up(5)}},
        {"nothing more after the release", {{'K', 5}, {'N', 30}}, {Down(5), Up(5)}},
        {"a repeat restarts the count", {{'K', 5}, {'N', 9}, {'K', 5}, {'N', 9}}, {Down(5)}},
        {"and releases ten after the repeat", {{'K', 5}, {'N', 9}, {'K', 5}, {'N', 10}}, {Down(5), Up(5)}},
        {"another key releases the old one first", {{'K', 5}, {'N', 3}, {'K', 6}}, {Down(5), Up(5), Down(6)}},
        {"after a release the same key goes down again", {{'K', 5}, {'N', 10}, {'K', 5}}, {Down(5), Up(5), Down(5)}},
        {"key code 0 is a key too", {{'K', 0}, {'N', 10}}, {Down(0), Up(0)}},
        {"no key, nothing", {{'N', 20}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.steps), c.posted) << c.name;
}
