/*
 * Writes a volume set one file at a time: BeginVolume ends any open volume and opens the next
 * through a SafeOutput, Write appends and counts bytes, Patch rewrites earlier bytes of the open
 * volume, and EndVolume commits it. paths_ holds every volume begun, finished_ only the committed
 * ones, which Abandon deletes.
 */
#include "zeqpack/lib/volumes/volume_writer.h"

#include <cerrno>
#include <cstring>

namespace zeq {

// Keeps only the first message, so a later failure during cleanup cannot hide the cause.
bool VolumeWriter::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

bool VolumeWriter::BeginVolume(const std::string& path) {
  if (current_ != nullptr && !EndVolume()) return false;
  current_ = std::make_unique<SafeOutput>();
  if (!current_->Create(path)) {
    Fail(current_->LastError());
    current_.reset();
    return false;
  }
  out_ = current_->File();
  // Recorded at once, so paths_.back() names the open volume in the error messages of Write and
  // Patch.
  paths_.push_back(path);
  written_ = 0;
  return true;
}

bool VolumeWriter::Write(const void* data, size_t size) {
  if (out_ == nullptr) return Fail("no volume open");
  if (std::fwrite(data, 1, size, out_) != size) {
    return Fail("cannot write " + paths_.back() + ": " + std::strerror(errno));
  }
  written_ += size;
  return true;
}

bool VolumeWriter::Patch(uint64_t offset, const void* data, size_t size) {
  if (out_ == nullptr) return Fail("no volume open");
  // Seeking back to written_ afterwards returns to the end, so the next Write appends instead of
  // overwriting the bytes after the patch.
  if (fseeko(out_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fwrite(data, 1, size, out_) != size ||
      fseeko(out_, static_cast<off_t>(written_), SEEK_SET) != 0) {
    return Fail("cannot update " + paths_.back() + ": " + std::strerror(errno));
  }
  return true;
}

bool VolumeWriter::EndVolume() {
  if (current_ == nullptr) return true;
  // Cleared first, so Write and Patch report "no volume open" whether or not the commit succeeds.
  out_ = nullptr;
  bool committed = current_->Commit();
  if (!committed) Fail(current_->LastError());
  current_.reset();
  if (committed) finished_.push_back(paths_.back());
  return committed;
}

void VolumeWriter::Abandon() {
  out_ = nullptr;
  current_.reset();  // removes its temporary file
  for (const std::string& path : finished_) std::remove(path.c_str());
  finished_.clear();
  paths_.clear();
}

}  // namespace zeq
