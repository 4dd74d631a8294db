// The log's lines and the progress position on their way to the start
// dialog. Showing each line at once repaints the rich edit control per
// extracted file, which costs more than writing the file (many times more
// under Wine); lines are kept here and put into the control together at most
// every kInterval milliseconds (kWorkInterval while files are extracted) and
// whenever the dialog stops to wait, a run of plain lines as one insertion.
// The texts, their order and their styles stay exactly the same. Where
// showing them is slow (a loaded machine, a remote display), the batches grow
// so that the showing takes at most about a fifth of the time. The progress
// bar moves with the batches: each new position repaints it (a dozen round
// trips under Wine), and the core reports one per percent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zeq::win {

class LogBatch {
 public:
  static constexpr uint32_t kInterval = 100;
  // While the work runs the log still moves four times a second, and the
  // repaints cost the work less.
  static constexpr uint32_t kWorkInterval = 250;
  // The wait after a flush is at least this many times the flush's own time.
  static constexpr uint32_t kWaitPerFlushTime = 4;

  void Add(bool bold, const char* text);
  // Lines or a new progress position wait to be shown.
  bool Pending() const { return !lines_.empty() || percent_ != shownPercent_; }
  // The wait after the last flush: kInterval milliseconds (kWorkInterval
  // while `working`), or kWaitPerFlushTime times what that flush took if more.
  uint32_t Wait(bool working) const {
    return working && wait_ < kWorkInterval ? kWorkInterval : wait_;
  }
  // True once that wait passed with something pending.
  bool Due(uint32_t now, bool working = false) const {
    return Pending() && now - lastFlush_ >= Wait(working);
  }
  // Appends the pending lines to the control (none: they are dropped).
  void Flush(HWND control, uint32_t now);
  // The flush begun at `now` ended at `end`: the next one waits accordingly.
  void Flushed(uint32_t end);
  // Forgets the pending lines (the control is being emptied).
  void Drop() { lines_.clear(); }

  // The progress bar's position, shown at the next flush.
  void SetProgress(uint32_t percent) { percent_ = percent; }
  // True (with the position) when it differs from the one last shown; it
  // counts as shown from now.
  bool TakeProgress(uint32_t& percent) {
    if (percent_ == shownPercent_) return false;
    shownPercent_ = percent = percent_;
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
  uint32_t percent_ = UINT32_MAX;
  uint32_t shownPercent_ = UINT32_MAX;
};

}  // namespace zeq::win
