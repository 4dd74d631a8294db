#include "ui/win32/log_batch.h"

#include "ui/win32/rich_log.h"

namespace zeq::win {

void LogBatch::Add(bool bold, const char* text) {
  lines_.push_back({bold, text});
}

void LogBatch::Flush(HWND control, uint32_t now) {
  lastFlush_ = now;
  if (control != nullptr) {
    // A run of plain lines goes in as one text: one insertion, one rewrap
    // and one repaint. Error lines keep their own insertion, so their style
    // ends where it ends when lines come one by one.
    std::string run;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (line.bold) {
        AppendRichLine(control, true, line.text.c_str());
        continue;
      }
      run += line.text;
      if (i + 1 < lines_.size() && !lines_[i + 1].bold) {
        run += "\r\n";
        continue;
      }
      AppendRichLine(control, false, run.c_str());
      run.clear();
    }
  }
  lines_.clear();
}

void LogBatch::Flushed(uint32_t end) {
  const uint32_t took = end - lastFlush_;
  // A tick count that went back (or a flush of minutes) is no measure.
  if (took > 60000) return;
  wait_ = took * kWaitPerFlushTime > kInterval ? took * kWaitPerFlushTime : kInterval;
}

}  // namespace zeq::win
