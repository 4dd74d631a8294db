// Shared set-up of the archive tests: a scratch folder, a recording front
// end, and helpers to write an archive made by the writer and open it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "support/recording_frontend.h"
#include "zeqpack/lib/archive/archive_writer.h"

namespace zeq::test {

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ =
        std::filesystem::temp_directory_path() /
        ("zeq-archive-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "test.zeq").string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Marker and a main header with `mainFlags`, after an optional prefix.
  static ArchiveWriter Start(uint16_t mainFlags = 0, size_t prefix = 0) {
    ArchiveWriter w;
    std::vector<uint8_t> module(prefix, 'M');
    w.AddBytes(module);
    w.AddMarker();
    MainHeaderSpec main;
    main.flags = mainFlags;
    w.AddMainHeader(main);
    return w;
  }

  static EntrySpec File(const std::string& name, std::vector<uint8_t> data = {}) {
    EntrySpec e;
    e.name = name;
    e.unpackedSize = data.size();
    e.data = std::move(data);
    return e;
  }

  static EntrySpec Sub(const std::string& name, std::vector<uint8_t> data = {}) {
    EntrySpec e = File(name, std::move(data));
    e.type = BlockType::Sub;
    e.attributes = 0;
    return e;
  }

  const std::string& Save(const ArchiveWriter& w) {
    EXPECT_TRUE(w.WriteToFile(path_));
    return path_;
  }

  bool Open(ArchiveReader& reader, const ArchiveWriter& w) {
    Save(w);
    return reader.OpenArchive(path_.c_str(), nullptr);
  }

  // The types of the blocks from the current position to the end.
  static std::vector<int> Walk(ArchiveReader& reader) {
    std::vector<int> types;
    while (reader.FetchHeader() != 0) {
      types.push_back(reader.currentType);
      reader.SkipToNextBlock();
    }
    return types;
  }

  RecordingFrontend ui;
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace zeq::test
