/*
 * Draws a one-line status of percent, sizes, speed and time left on the error stream. Update,
 * called by the work itself, and the follower thread, which polls the work meter, both draw under
 * mutex_ and at most every kRedrawEvery. shown_ tells whether a line is on screen: Line and Clear
 * erase it before other output, and the next draw comes back at once. Stop ends the follower
 * before the final erase.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "zeqpack/lib/meter/work_meter.h"

namespace zeq::cli {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// "12.3 MiB": one decimal below 100 units, none above.
void SizeText(double bytes, char* out, size_t size) {
  // Divides by 1024 up to TiB; for example 150000 bytes becomes 146.5, shown as "146 KiB", and
  // 1536 as "1.5 KiB".
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  if (unit == 0) {
    std::snprintf(out, size, "%.0f B", bytes);
  } else {
    std::snprintf(out, size, bytes < 100 ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  }
}

void DurationText(double seconds, char* out, size_t size) {
  // Rounded to whole seconds: 75 gives "1:15" and 3725 gives "1:02:05".
  auto s = static_cast<uint64_t>(seconds + 0.5);
  if (s >= 3600) {
    std::snprintf(out, size, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(out, size, "%" PRIu64 ":%02" PRIu64, s / 60, s % 60);
  }
}

}  // namespace

// isatty on the error stream keeps the line out of pipes and files; Update, FollowWorkMeter and
// Stop do nothing when disabled, while Line still writes its text.
ProgressLine::ProgressLine(bool wanted) : enabled_(wanted && isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Update(uint64_t done, uint64_t total) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Clock::time_point now = Clock::now();
  // The first draw, and the first after an erase, happens at once; later ones wait for the
  // interval.
  if (shown_ && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  Draw(done, total);
}

void ProgressLine::Draw(uint64_t done, uint64_t total) {
  double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
  // Clamping keeps the percent at or below 100 and total - done from wrapping around.
  if (done > total) done = total;
  char doneText[32], totalText[32], speedText[32], leftText[32];
  SizeText(static_cast<double>(done), doneText, sizeof doneText);
  SizeText(static_cast<double>(total), totalText, sizeof totalText);
  // No speed for the first half second, when a rate from so little time would be erratic.
  double speed = elapsed > 0.5 ? static_cast<double>(done) / elapsed : 0;
  if (speed > 0) {
    SizeText(speed, speedText, sizeof speedText);
    DurationText(static_cast<double>(total - done) / speed, leftText, sizeof leftText);
  } else {
    std::snprintf(speedText, sizeof speedText, "- B");
    std::snprintf(leftText, sizeof leftText, "-:--");
  }
  // An empty job shows 100%.
  unsigned percent = total == 0 ? 100 : static_cast<unsigned>(done * 100 / total);
  // Pending standard output goes out first, so the line does not end up between its parts on a
  // shared terminal.
  std::fflush(stdout);
  // "\r" returns to the start of the line and "\033[K" clears whatever remains of a longer
  // previous draw.
  std::fprintf(stderr, "\r%3u%%  %s / %s  %s/s  %s left\033[K", percent, doneText, totalText,
               speedText, leftText);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::FollowWorkMeter() {
  if (!enabled_ || follower_.joinable()) return;
  // The thread holds mutex_ except while waiting, and redraws every interval whatever Update's
  // timing; Stop's notify wakes it early.
  follower_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      wake_.wait_for(lock, kRedrawEvery);
      if (stopping_) break;
      lastDraw_ = Clock::now();
      Draw(work::Done(), work::Total());
    }
  });
}

void ProgressLine::EraseLocked() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

void ProgressLine::Line(std::FILE* stream, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  EraseLocked();
  std::fprintf(stream, "%s\n", text.c_str());
  std::fflush(stream);
}

void ProgressLine::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  EraseLocked();
}

// stopping_ is set under the lock so the follower sees it after waking; the join comes before the
// erase, so the follower cannot redraw the line again.
void ProgressLine::Stop() {
  if (!enabled_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (follower_.joinable()) follower_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  EraseLocked();
}

}  // namespace zeq::cli
