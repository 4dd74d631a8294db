#include "zeqpack/lib/archive/safe_output.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/fs.h"

namespace zeq {

namespace {

namespace fs = std::filesystem;

// Names of unfinished outputs, for the signal handler. A slot holds a name
// allocated before it is published and freed only by its owner after the
// slot is emptied, so the handler never sees a name being built or freed.
constexpr int kSlots = 256;
std::atomic<char*> pendingNames[kSlots];
std::atomic<bool> handlersInstalled{false};

void RemovePending() {
  for (std::atomic<char*>& slot : pendingNames) {
    char* name = slot.exchange(nullptr);
    if (name != nullptr) std::remove(name);
  }
}

extern "C" void RemovePendingOutputs(int sig) {
  RemovePending();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void InstallHandlers() {
  if (handlersInstalled.exchange(true)) return;
  for (int sig : {SIGINT, SIGTERM
#ifdef SIGHUP
                  ,
                  SIGHUP
#endif
       }) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (std::signal(sig, RemovePendingOutputs) == SIG_IGN) std::signal(sig, SIG_IGN);
  }
}

int Publish(const std::string& name) {
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (pendingNames[i].compare_exchange_strong(expected, copy)) return i;
  }
  delete[] copy;
  return -1;  // more outputs at once than slots: those are not removed on a signal
}

void Withdraw(int slot) {
  if (slot < 0) return;
  delete[] pendingNames[slot].exchange(nullptr);
}

std::string RandomTag() {
  static std::mt19937 generator{std::random_device{}()};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag(6, '0');
  for (char& c : tag) c = kDigits[generator() % 36];
  return tag;
}

}  // namespace

void RemoveUnfinishedOutputs() {
  RemovePending();
}

bool SafeOutput::Fail(const std::string& what, const std::string& path, int error) {
  error_ = "cannot " + what + " " + path + ": " + std::strerror(error);
  return false;
}

bool SafeOutput::Create(const std::string& target) {
  Abandon();
  InstallHandlers();
  target_ = target;
  fs::path t(target);
  fs::path folder = t.parent_path();
  std::string prefix = (folder.empty() ? std::string() : folder.string() + "/") + "." +
                       t.filename().string() + ".tmp";
  // The name is published before the file exists, so that a signal that
  // comes between the two leaves nothing behind either.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = prefix + RandomTag();
    slot_ = Publish(temp_);
    file_ = std::fopen(temp_.c_str(), "w+bx");
    if (file_ != nullptr) return true;
    int error = errno;
    Withdraw(slot_);
    slot_ = -1;
    if (error != EEXIST) {
      temp_.clear();
      return Fail("create a file in", folder.empty() ? "." : folder.string(), error);
    }
  }
  temp_.clear();
  return Fail("create a file in", folder.empty() ? "." : folder.string(), EEXIST);
}

bool SafeOutput::Commit(bool executable) {
  if (file_ == nullptr) return false;
  errno = 0;
  bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  int error = ok ? 0 : errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  file_ = nullptr;
  if (!ok) {
    Fail("write", target_, error != 0 ? error : EIO);
    Abandon();
    return false;
  }
  if (executable && !os::MakeExecutable(temp_.c_str())) {
    Fail("make executable", target_, errno);
    Abandon();
    return false;
  }
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  if (ec) {
    error_ = "cannot rename " + temp_ + " to " + target_ + ": " + ec.message();
    Abandon();
    return false;
  }
  Withdraw(slot_);
  slot_ = -1;
  temp_.clear();
  return true;
}

void SafeOutput::Abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) std::remove(temp_.c_str());
  Withdraw(slot_);
  slot_ = -1;
  temp_.clear();
}

}  // namespace zeq
