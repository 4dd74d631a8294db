// The start dialog before its window exists. A silent run (from the command
// line or the script) shows nothing unless something goes wrong or must be
// asked, and building even a hidden dialog costs thousands of round trips
// to the Wine server (and Wine's desktop process). The logic's calls on the
// window are kept here in their order and carried out once it is built.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zeq::win {

class DeferredDialog {
 public:
  // Stands in for the window's handle while the logic needs one; its low
  // word lies below every window handle, so the system knows no such window.
  static void* Token() { return reinterpret_cast<void*>(uintptr_t{1}); }

  void Record(std::function<void(HWND)> call) { calls_.push_back(std::move(call)); }
  // The destination field's text, as the field would read it back.
  void SetDestination(const char* text) { destination_ = text; }
  std::string Destination(size_t capacity) const { return destination_.substr(0, capacity - 1); }
  // The progress bar's last position.
  void SetProgress(uint32_t percent) {
    percent_ = percent;
    hasPercent_ = true;
  }

  // Carries out the kept calls on the built dialog in their order, then sets
  // the progress bar (control `progressId`); forgets them.
  void Replay(HWND dialog, int progressId);

 private:
  std::vector<std::function<void(HWND)>> calls_;
  std::string destination_;
  uint32_t percent_ = 0;
  bool hasPercent_ = false;
};

}  // namespace zeq::win
