// Writes the damaged-archive regression corpus: small archives made by the
// writer, each a reproducer of damage that once ended as success (or of a
// finding of the fuzzers), and the exit code every reader must give it.
// Usage: make_damaged_corpus FOLDER  (writes FOLDER/<case>.zeq and
// FOLDER/expected.txt, one "<case> <code>" line each)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "crypto/crc32.h"
#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/coding/entry_encoder.h"
#include "zeqpack/lib/crypto/archive_encryption.h"

namespace {

using zeq::EntrySpec;

const std::string kText =
    "The quick brown fox jumps over the lazy dog; the lazy dog sleeps on. "
    "The quick brown fox jumps over the lazy dog; the lazy dog sleeps on.\n";

EntrySpec Stored(const std::string& name, const std::string& content) {
  EntrySpec e;
  e.name = name;
  e.data.assign(content.begin(), content.end());
  e.unpackedSize = content.size();
  e.dataCrc = zeq::Crc32Of(content.data(), content.size());
  e.attributes = zeq::kAttrArchive;
  e.dosTime = (25u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (30u << 5) | 10;
  return e;
}

EntrySpec Packed(const std::string& name, const std::string& content) {
  zeq::EntryEncoder encoder(3, false);
  zeq::PackedEntry packed;
  encoder.Encode(reinterpret_cast<const uint8_t*>(content.data()), content.size(), packed);
  EntrySpec e = Stored(name, content);
  e.method = packed.method;
  e.needVersion = packed.needVersion;
  if (!packed.Stored()) e.data = packed.packed;
  return e;
}

// Encrypted with a password the run is never given.
EntrySpec Encrypted(const std::string& name, const std::string& content) {
  static zeq::EncryptionOptions options = [] {
    zeq::EncryptionOptions o;
    o.password = "not given";
    return o;
  }();
  EntrySpec e = Stored(name, content);
  zeq::EntryCipher cipher(options);
  if (!cipher.BeginEntry(e)) return e;
  std::vector<uint8_t> data(content.begin(), content.end());
  data.resize(zeq::CipherPadded(data.size()));
  data.resize(cipher.EncryptPadded(data.data(), content.size()));
  e.data = data;
  return e;
}

struct Case {
  const char* name;
  std::vector<EntrySpec> entries;
  bool endBlock;
  int code;
};

std::vector<Case> Cases() {
  EntrySpec longerStored = Stored("a.txt", kText);
  longerStored.unpackedSize += 1000;
  EntrySpec longerPacked = Packed("b.txt", kText + kText + kText);
  longerPacked.unpackedSize += 4096;
  EntrySpec wrongCrc = Stored("e.txt", kText);
  wrongCrc.dataCrc ^= 1;
  EntrySpec badHeader = Stored("h.txt", kText);
  badHeader.tweaks.corruptCheck = true;
  EntrySpec shortHeader = Stored("s.txt", kText);
  shortHeader.tweaks.headerSize = 5;
  return {
      {"stored-longer-size", {longerStored}, true, 3},
      {"lz-longer-size", {longerPacked}, true, 3},
      {"encrypted-no-password", {Stored("c.txt", kText), Encrypted("secret.txt", kText)}, true, 1},
      {"cut-at-block-boundary", {Stored("c.txt", kText), Stored("d.txt", "short")}, false, 1},
      {"main-header-only", {}, false, 1},
      {"crc-mismatch", {wrongCrc}, true, 3},
      // A header's check value only warns; one shorter than the common part
      // stops the walk as damaged.
      {"header-check-damaged", {Stored("c.txt", kText), badHeader}, true, 1},
      {"header-size-below-7", {Stored("c.txt", kText), shortHeader}, true, 3},
      {"sound", {Stored("f.txt", kText), Packed("g.txt", kText + kText)}, true, 0},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_damaged_corpus FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ofstream expected(folder + "/expected.txt");
  for (const Case& c : Cases()) {
    zeq::ArchiveWriter w;
    w.AddMarker();
    w.AddMainHeader(zeq::MainHeaderSpec{});
    for (const EntrySpec& e : c.entries) w.AddEntry(e);
    if (c.endBlock) w.AddEnd(zeq::EndSpec{});
    if (!w.WriteToFile(folder + "/" + c.name + ".zeq")) {
      std::fprintf(stderr, "make_damaged_corpus: cannot write %s\n", c.name);
      return 1;
    }
    expected << c.name << ' ' << c.code << '\n';
  }
  return expected.good() ? 0 : 1;
}
