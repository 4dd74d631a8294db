// Shared set-up of the extraction tests: a scratch folder made current
// (outputs are relative to it), a recording front end, archives made by the
// writer, and a job run over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "crypto/crc32.h"
#include "extract/extract_job.h"
#include "extract/extract_options.h"
#include "extract/output_file.h"
#include "support/recording_frontend.h"
#include "zeqpack/lib/archive/archive_writer.h"

namespace zeq::test {

namespace fs = std::filesystem;

// Answers the replace question from a script; 'R' takes the next new name.
class ScriptedReplace : public ReplacePrompt {
 public:
  char AskReplace(char* name, size_t capacity, int64_t, uint32_t) override {
    asked.push_back(name);
    if (answers.empty()) return kReplaceNotShown;
    char a = answers.front();
    answers.erase(answers.begin());
    if (a == kReplaceRename) {
      std::snprintf(name, capacity, "%s", newNames.front().c_str());
      newNames.erase(newNames.begin());
    }
    return a;
  }
  std::vector<char> answers;
  std::vector<std::string> newNames;
  std::vector<std::string> asked;
};

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildCrcTable();
    static int serial = 0;
    root_ = fs::temp_directory_path() / ("zeq-extract-" + std::to_string(std::random_device{}()) +
                                         "-" + std::to_string(++serial));
    dest_ = root_ / "dest";
    fs::create_directories(dest_);
    saved_ = fs::current_path();
    fs::current_path(dest_);
    archive_ = (root_ / "test.zeq").string();
  }
  void TearDown() override {
    SetReplacePrompt(nullptr);
    fs::current_path(saved_);
    std::error_code ec;
    // Read-only outputs must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }

  static ArchiveWriter Start(uint16_t mainFlags = 0) {
    ArchiveWriter w;
    w.AddMarker();
    MainHeaderSpec main;
    main.flags = mainFlags;
    w.AddMainHeader(main);
    return w;
  }

  static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

  // A stored file entry with the right CRC.
  static EntrySpec File(const std::string& name, const std::string& content,
                        uint32_t attributes = 0x20) {
    EntrySpec e;
    e.name = name;
    e.data = Bytes(content);
    e.unpackedSize = content.size();
    e.dataCrc = Crc32Of(content.data(), content.size());
    e.attributes = attributes;
    e.dosTime = (25u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (30u << 5) | 10;
    return e;
  }

  static EntrySpec Folder(const std::string& name) {
    EntrySpec e;
    e.name = name;
    e.flags = EntryFlag::DirectoryMask;
    e.attributes = 0x10;
    e.dosTime = (25u << 25) | (6u << 21) | (15u << 16);
    return e;
  }

  // Writes the archive with these entries and an end block.
  void Save(ArchiveWriter w) {
    w.AddEnd(EndSpec{});
    ASSERT_TRUE(w.WriteToFile(archive_));
  }
  void SaveEntries(const std::vector<EntrySpec>& entries, uint16_t mainFlags = 0) {
    ArchiveWriter w = Start(mainFlags);
    for (const EntrySpec& e : entries) w.AddEntry(e);
    Save(std::move(w));
  }

  // Runs one command over the archive; the exit code is returned, also when
  // the process would have ended.
  int Run(char command = 'X', int32_t overwriteMode = kOverwriteAsk,
          std::vector<std::string> masks = {"*"}) {
    ExtractOptions options;
    options.command[0] = command;
    for (const auto& m : masks) options.fileMasks.AddName(m.c_str());
    options.archiveNames.AddName(archive_.c_str());
    options.overwriteMode = overwriteMode;
    try {
      auto job = std::make_unique<ExtractJob>();
      job->RunCommand(options);
    } catch (const ProcessEnded& end) {
      return end.status;
    }
    return static_cast<int>(RecordedExitCode());
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path().empty() ? "." : p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

  std::vector<std::string> InfoLines() const {
    std::vector<std::string> out;
    for (const auto& l : ui.lines)
      if (!l.bold) out.push_back(l.text);
    return out;
  }

  RecordingFrontend ui;
  fs::path root_, dest_, saved_;
  std::string archive_;
};

}  // namespace zeq::test
