// An output file that appears under its name only when it is complete: it is
// written as a temporary file in the target's folder (so that the final
// rename stays within one file system) and renamed over the target by
// Commit. Until then the temporary file is removed by Abandon, by the
// destructor, and on SIGINT, SIGTERM or SIGHUP, after which the signal takes
// its default action. Archive and volume writers share it.
#pragma once

#include <cstdio>
#include <string>

namespace zeq {

class SafeOutput {
 public:
  SafeOutput() = default;
  ~SafeOutput() { Abandon(); }
  SafeOutput(const SafeOutput&) = delete;
  SafeOutput& operator=(const SafeOutput&) = delete;

  // Creates the temporary file for `target`, open for reading and writing.
  bool Create(const std::string& target);
  std::FILE* File() const { return file_; }
  // Closes the file (a failed close is a write error: the data may not be
  // on disk), makes it executable when asked, and renames it over the target.
  // On failure the temporary file is removed.
  bool Commit(bool executable = false);
  // Closes and removes the temporary file; nothing happens after Commit.
  void Abandon();

  const std::string& Target() const { return target_; }
  const std::string& TempPath() const { return temp_; }
  // "cannot ... PATH: reason" for the last failure.
  const std::string& LastError() const { return error_; }

 private:
  bool Fail(const std::string& what, const std::string& path, int error);

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temp_;
  int slot_ = -1;  // in the table of names removed on a signal
  std::string error_;
};

// Removes every unfinished output, for an end of the process that skips
// the destructors (out of memory).
void RemoveUnfinishedOutputs();

}  // namespace zeq
