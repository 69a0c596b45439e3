/*
 * Checks when a buzz request reaches the device and how it is counted. A test installs a fake
 * device and a choice, resets the counters and then calls Vibrate, whose result must agree with
 * the delivered count. Device and choice outlive a test, so each test clears both at its end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/Haptics.h"

namespace {

// The switch, the device and the length decide whether a buzz reaches the
// device; every request is counted either way.
TEST(Haptics, ABuzzReachesTheDeviceOnlyWhenSwitchedOnAndThereIsOne) {
  struct Case {
    const char* what;
    bool device;
    // Without a value, the presence of a device decides.
    std::optional<bool> choice;
    int ms;
    bool delivered;
  };
  const Case cases[] = {
      {"no device, no choice: off", false, std::nullopt, 50, false},
      {"a device, no choice: on", true, std::nullopt, 50, true},
      {"a device, switched off", true, false, 50, false},
      {"switched on without a device", false, true, 50, false},
      {"nothing to feel", true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake device refers to this iteration's list; the next SetDevice replaces it before
    // another buzz, and the one after the loop drops the last.
    std::vector<int> played;
    engine::Haptics::SetDevice(c.device ? engine::Haptics::Device([&played](int ms) {
      played.push_back(ms);
      return true;
    })
                                        : engine::Haptics::Device());
    engine::Haptics::SetChoice(c.choice);
    engine::Haptics::ResetCounts();
    EXPECT_EQ(engine::Haptics::Vibrate(c.ms), c.delivered);
    EXPECT_EQ(engine::Haptics::Requests(), 1);
    EXPECT_EQ(engine::Haptics::Delivered(), c.delivered ? 1 : 0);
    EXPECT_EQ(played, c.delivered ? std::vector<int>{c.ms} : std::vector<int>{});
  }
  engine::Haptics::SetDevice({});
  engine::Haptics::SetChoice(std::nullopt);
}

TEST(Haptics, ADeviceThatRefusesTheBuzzIsNotCountedAsDelivered) {
  engine::Haptics::SetDevice([](int) { return false; });
  engine::Haptics::SetChoice(true);
  engine::Haptics::ResetCounts();
  // The device is there and switched on, so its own answer decides the result.
  EXPECT_FALSE(engine::Haptics::Vibrate(30));
  EXPECT_EQ(engine::Haptics::Delivered(), 0);
  engine::Haptics::SetDevice({});
  engine::Haptics::SetChoice(std::nullopt);
}

}  // namespace
