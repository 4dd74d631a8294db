#include "zeqpack/lib/volumes/volume_writer.h"

#include <cerrno>
#include <cstring>

namespace zeq {

VolumeWriter::~VolumeWriter() {
  if (out_ != nullptr) std::fclose(out_);
}

bool VolumeWriter::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

bool VolumeWriter::BeginVolume(const std::string& path) {
  if (out_ != nullptr && !EndVolume()) return false;
  out_ = std::fopen(path.c_str(), "w+b");
  if (out_ == nullptr) return Fail("cannot create " + path + ": " + std::strerror(errno));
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
  if (fseeko(out_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fwrite(data, 1, size, out_) != size ||
      fseeko(out_, static_cast<off_t>(written_), SEEK_SET) != 0) {
    return Fail("cannot update " + paths_.back() + ": " + std::strerror(errno));
  }
  return true;
}

bool VolumeWriter::EndVolume() {
  if (out_ == nullptr) return true;
  int closed = std::fclose(out_);
  out_ = nullptr;
  if (closed != 0) return Fail("cannot write " + paths_.back() + ": " + std::strerror(errno));
  return true;
}

void VolumeWriter::Abandon() {
  if (out_ != nullptr) std::fclose(out_);
  out_ = nullptr;
  for (const std::string& path : paths_) std::remove(path.c_str());
  paths_.clear();
}

}  // namespace zeq
