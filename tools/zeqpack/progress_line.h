// One updating line on the standard error: percent, bytes done, speed and
// time left, as xz -v and zstd show it. It is drawn only when the standard
// error is a terminal and -q was not given, so it never lands in a pipe or a
// file. Other output goes through Clear first so the two do not mix.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace zeq::cli {

class ProgressLine {
 public:
  explicit ProgressLine(bool wanted);
  ~ProgressLine() { Stop(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool Enabled() const { return enabled_; }
  // Redraws at most a few times a second.
  void Update(uint64_t done, uint64_t total);
  // Redraws from the work meter on a thread of its own, for work (encoding)
  // that does not report back while it runs.
  void FollowWorkMeter();
  // Writes one line of other output (a newline is added) in place of the
  // progress line, which comes back with the next update.
  void Line(std::FILE* stream, const std::string& text);
  // Erases the line before a question (it comes back with the next update).
  void Clear();
  // Stops following and erases the line.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(uint64_t done, uint64_t total);
  void EraseLocked();

  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_{};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread follower_;
};

}  // namespace zeq::cli
