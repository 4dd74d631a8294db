// How often the work stops to handle window messages. The core asks for a
// pump per file and per block of data; under Wine every look at the queue is
// a round trip to the server, so most asks are answered from the clock:
// the queue is looked at when kInterval milliseconds have passed, and then
// emptied. A click still takes effect long before a user could tell.
#pragma once

#include <cstdint>

namespace zeq::win {

class PumpPace {
 public:
  static constexpr uint32_t kInterval = 40;
  // Messages handled at most per look, so that a flood cannot hold the work.
  static constexpr int kBurst = 32;

  // True when the queue is due a look; the look is counted from now.
  bool Due(uint32_t now) {
    if (looked_ && now - last_ < kInterval) return false;
    looked_ = true;
    last_ = now;
    return true;
  }

 private:
  uint32_t last_ = 0;
  bool looked_ = false;
};

}  // namespace zeq::win
