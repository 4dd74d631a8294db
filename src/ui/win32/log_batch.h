// The log's lines and the progress position on their way to the start
// dialog. Showing each line at once repaints the rich edit control per
// extracted file, which costs more than writing the file (many times more
// under Wine); lines are kept here and put into the control together at most
// every kInterval milliseconds and whenever the
// dialog stops to wait, a run of plain lines as one insertion. The texts,
// their order and their styles stay exactly the same. Where showing them is
// slow (a loaded machine, a remote display), the batches grow so that the
// showing takes at most about a fifth of the time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zeq::win {

class LogBatch {
 public:
  static constexpr uint32_t kInterval = 100;
  // The wait after a flush is at least this many times the flush's own time.
  static constexpr uint32_t kWaitPerFlushTime = 4;

  void Add(bool bold, const char* text);
  bool Pending() const { return !lines_.empty(); }
  // True once the interval passed since the last flush: kInterval
  // milliseconds, or kWaitPerFlushTime times what that flush took if more.
  bool Due(uint32_t now) const { return Pending() && now - lastFlush_ >= wait_; }
  // Appends the pending lines to the control (none: they are dropped).
  void Flush(HWND control, uint32_t now);
  // The flush begun at `now` ended at `end`: the next one waits accordingly.
  void Flushed(uint32_t end);
  // Forgets the pending lines (the control is being emptied).
  void Drop() { lines_.clear(); }

  // True when the position differs from the one last shown.
  bool ProgressChanged(uint32_t percent) {
    if (percent == shownPercent_) return false;
    shownPercent_ = percent;
    return true;
  }

 private:
  struct Line {
    bool bold;
    std::string text;
  };
  std::vector<Line> lines_;
  uint32_t lastFlush_ = 0;
  uint32_t wait_ = kInterval;
  uint32_t shownPercent_ = UINT32_MAX;
};

}  // namespace zeq::win
