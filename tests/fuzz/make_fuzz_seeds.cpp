// Writes the seed corpora of the fuzz targets, made by the archiver's own
// library and the test writers: archives (stored, every level, solid, PPM
// orders, each filter, Unicode names, comments, encrypted data and headers,
// volumes, odd blocks), packed streams, filter programs, scripts, HTML texts
// volume names and message blocks.
// Usage: make_fuzz_seeds OUTPUT_FOLDER [TRANSLATION_FILE...]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "pack/filtered_samples.h"
#include "pack/sample_data.h"
#include "zeqpack/lib/archive/archive_builder.h"
#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/archive/tree_scan.h"
#include "zeqpack/lib/coding/entry_encoder.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/segment_x86_program.h"
#include "zeqpack/lib/messages/translation_file.h"
#include "zeqpack/lib/volumes/volume_splitter.h"

namespace fs = std::filesystem;
using zeq::test::Bitmap;
using zeq::test::RandomBytes;
using zeq::test::TextLike;
using zeq::test::Wave;

namespace {

// Archives the fuzz target prefixes with the marker itself; so do its seeds.
constexpr size_t kMarkerSize = 7;
// Small models: the fuzz targets allocate what a block asks for.
constexpr int kSeedPpmMb = 2;

// Root output folder; each fuzz target gets a subfolder named after it.
fs::path gOut;
// Counts seeds that could not be made; main then exits with 1.
int gFailures = 0;

// Writes one seed file and creates the target's folder first; a seed with the same name is
// overwritten.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(gOut / target);
  std::ofstream(gOut / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The text is written as raw bytes, with no terminator.
void Put(const std::string& target, const std::string& name, const std::string& text) {
  Put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Machine-code-like bytes: calls and jumps among filler.
std::string CodeLike(size_t size) {
  std::string out = RandomBytes(size, 21);
  // The step of 7 plus i mod 5 spreads the opcodes unevenly: positions 0, 7, 16, 24 get E9, E8,
  // E8, E9.
  for (size_t i = 0; i + 5 < size; i += 7 + i % 5) {
    out[i] = static_cast<char>(i % 3 == 0 ? 0xE9 : 0xE8);
    // The top byte of each 32-bit displacement is set to 00 or FF, so the targets are small
    // distances forward or back.
    out[i + 4] = static_cast<char>(i % 2 == 0 ? 0x00 : 0xFF);
  }
  return out;
}

// The source tree every archive is made from: small, so that the fuzzers
// stay fast, yet one file for each kind of coding.
void MakeTree(const fs::path& root) {
  // Fixed seeds to the generators make the tree, and so the corpus, the same on every run.
  WriteFile(root / "readme.txt", TextLike(3000, 1));
  WriteFile(root / "bin" / "tool.exe", CodeLike(2500));
  WriteFile(root / "pic.bmp", Bitmap(24, 16, 24));
  WriteFile(root / "sound.wav", Wave(2, 16, 600));
  WriteFile(root / "tiny.dat", "tiny");
  WriteFile(root / "empty.txt", "");
  // Non-ASCII UTF-8 folder and file names give the name-form seeds characters beyond ASCII.
  WriteFile(root /
                "Gr\xC3\xBC\xC3\x9F"
                "e" /
                "\xE6\x97\xA5\xE6\x9C\xAC \xD0\xB4\xD0\xB0.txt",
            TextLike(400, 2));
  // An empty folder gives a directory entry with no files under it.
  fs::create_directories(root / "empty folder");
}

bool BuildArchive(const fs::path& tree, const fs::path& out, const zeq::BuildOptions& options) {
  std::vector<zeq::TreeItem> items;
  zeq::ScanReport report;
  if (!zeq::ScanTree({(tree / ".").string()}, items, report)) return false;
  zeq::ArchiveBuilder builder(options);
  if (!builder.Begin(out.string())) return false;
  for (const auto& item : items) {
    if (!builder.Add(item)) {
      // Only a failed Add prints the builder's error; failures of Begin and Finish just return
      // false, and the caller names the seed.
      std::fprintf(stderr, "make_fuzz_seeds: %s\n", builder.LastError().c_str());
      return false;
    }
  }
  return builder.Finish();
}

zeq::BuildOptions BaseOptions(int level) {
  zeq::BuildOptions o;
  o.level = level;
  // Every PPM choice is capped at kSeedPpmMb of model memory.
  o.coding.ppm = {8, kSeedPpmMb};
  o.coding.bestText = {19, kSeedPpmMb};
  o.coding.bestBinary = {7, kSeedPpmMb};
  return o;
}

void ArchiveSeed(const fs::path& tree, const fs::path& scratch, const std::string& name,
                 const zeq::BuildOptions& options) {
  const fs::path out = scratch / (name + ".zeq");
  if (!BuildArchive(tree, out, options)) {
    std::fprintf(stderr, "make_fuzz_seeds: archive %s failed\n", name.c_str());
    ++gFailures;
    return;
  }
  std::vector<uint8_t> bytes = ReadFile(out);
  fs::remove(out);
  // The fuzz target puts the marker back in front, so it is cut here; an archive no longer than
  // the marker is kept whole.
  if (bytes.size() > kMarkerSize) bytes.erase(bytes.begin(), bytes.begin() + kMarkerSize);
  Put("fuzz_archive_walk", name, bytes);
}

void ArchiveSeeds(const fs::path& tree, const fs::path& scratch) {
  // Levels 0 through 5 give one seed each.
  for (int level = 0; level <= 5; ++level) {
    ArchiveSeed(tree, scratch, "level" + std::to_string(level), BaseOptions(level));
  }
  zeq::BuildOptions solid = BaseOptions(3);
  solid.solid = true;
  ArchiveSeed(tree, scratch, "solid", solid);
  for (int order : {2, 4, 16, 40, 64}) {
    zeq::BuildOptions ppm = BaseOptions(3);
    ppm.coding.method = zeq::MethodChoice::Ppm;
    ppm.coding.ppm = {order, kSeedPpmMb};
    ppm.coding.ppmGiven = true;
    ArchiveSeed(tree, scratch, "ppm-order" + std::to_string(order), ppm);
  }
  const zeq::FilterSpec filters[] = {
      {zeq::KindX86Call, 1, 0, 0}, {zeq::KindX86CallJump, 1, 0, 0}, {zeq::KindDelta, 3, 0, 0},
      {zeq::KindRgb, 1, 72, 0},    {zeq::KindAudio, 2, 0, 0},
  };
  for (const auto& f : filters) {
    zeq::BuildOptions o = BaseOptions(3);
    o.coding.filter = zeq::FilterChoice::Forced;
    o.coding.forced = f;
    o.coding.method = zeq::MethodChoice::Lz;
    ArchiveSeed(tree, scratch, "filter" + std::to_string(f.kind), o);
  }
  zeq::BuildOptions commented = BaseOptions(3);
  const std::string script = "Path=Demo\nSilent=1\nOverwrite=1\nText\n{\nHello <b>world</b>\n}\n";
  commented.comment.bytes.assign(script.begin(), script.end());
  ArchiveSeed(tree, scratch, "comment", commented);
  zeq::BuildOptions commentedStored = BaseOptions(0);
  commentedStored.comment = commented.comment;
  ArchiveSeed(tree, scratch, "comment-stored", commentedStored);
  zeq::BuildOptions wideComment = BaseOptions(3);
  wideComment.comment.utf16 = true;
  // The comment becomes UTF-16 little-endian: each ASCII byte is followed by a zero byte.
  for (char c : script) {
    wideComment.comment.bytes.push_back(static_cast<uint8_t>(c));
    wideComment.comment.bytes.push_back(0);
  }
  ArchiveSeed(tree, scratch, "comment-utf16", wideComment);
  zeq::BuildOptions names = BaseOptions(1);
  names.nameForm = zeq::NameForm::Utf8;
  names.forceLargeSizes = true;
  ArchiveSeed(tree, scratch, "utf8-names-large-sizes", names);
  names.nameForm = zeq::NameForm::Packed;
  names.forceLargeSizes = false;
  names.storeExtTime = false;
  ArchiveSeed(tree, scratch, "packed-names", names);
  zeq::BuildOptions encrypted = BaseOptions(3);
  encrypted.encryption.password = "fuzz";
  ArchiveSeed(tree, scratch, "encrypted-data", encrypted);
  // The same options are extended step by step, so the third seed has encrypted data, encrypted
  // headers and a comment.
  encrypted.encryption.headers = true;
  ArchiveSeed(tree, scratch, "encrypted-headers", encrypted);
  encrypted.comment = commented.comment;
  ArchiveSeed(tree, scratch, "encrypted-headers-comment", encrypted);

  // Volumes of both naming styles, each volume a seed of its own.
  const fs::path whole = scratch / "whole.zeq";
  if (BuildArchive(tree, whole, BaseOptions(3))) {
    for (bool oldStyle : {false, true}) {
      zeq::VolumeSplit split;
      // 2000-byte volumes split even this small archive into several files.
      split.volumeSize = 2000;
      split.oldStyleNames = oldStyle;
      zeq::VolumeWriter writer;
      std::string error;
      const std::string base = (scratch / (oldStyle ? "old" : "new")).string() + ".zeq";
      if (!zeq::SplitIntoVolumes(whole.string(), 0, base, split, writer, error)) {
        std::fprintf(stderr, "make_fuzz_seeds: volumes: %s\n", error.c_str());
        ++gFailures;
        // A failed split skips only this naming style; the other is still tried.
        continue;
      }
      int n = 0;
      for (const std::string& path : writer.Paths()) {
        std::vector<uint8_t> bytes = ReadFile(path);
        fs::remove(path);
        // Each volume is taken to start with the marker, like a whole archive, and is cut the same
        // way.
        if (bytes.size() > kMarkerSize) bytes.erase(bytes.begin(), bytes.begin() + kMarkerSize);
        Put("fuzz_archive_walk",
            std::string(oldStyle ? "volume-old" : "volume-new") + std::to_string(++n), bytes);
      }
    }
    // The whole archive is removed only when it was built.
    fs::remove(whole);
  }
}

// Blocks the archiver never writes, from the test writer: an old-form
// comment, a block with a data size, sub-blocks, extended times, an end with
// the archive CRC and volume number, a damaged check.
void WriterSeeds() {
  zeq::ArchiveWriter w;
  zeq::MainHeaderSpec main;
  main.flags = zeq::MainFlag::OldComment | zeq::MainFlag::HasEncryptVersion;
  main.encryptVersion = 36;
  main.oldComment = {5, 0, 'h', 'e', 'l', 'l', 'o'};
  w.AddMainHeader(main);
  zeq::BlockSpec other;
  other.type = zeq::BlockType::Authenticity;
  other.flags = zeq::kHasDataSize;
  other.body = {1, 2, 3};
  other.data = {9, 8, 7, 6};
  w.AddBlock(other);
  zeq::EntrySpec cmt;
  cmt.type = zeq::BlockType::Sub;
  cmt.name = "CMT";
  const std::string text = "Title=Seed\nPath=C:\\Seed\n";
  cmt.data.assign(text.begin(), text.end());
  // The sub-block gets its real unpacked size but a CRC of 0.
  cmt.unpackedSize = text.size();
  cmt.dataCrc = 0;
  w.AddEntry(cmt);
  zeq::EntrySpec file;
  file.name = "dir\\file.txt";
  file.flags = zeq::EntryFlag::HasExtTime | zeq::EntryFlag::HasSalt;
  zeq::ExtTimeSpec times;
  for (auto& r : times.records) {
    r.present = true;
    r.dosTime = 0x5A2B1C3D;
    r.fractionBytes = 3;
    r.fraction = 0x123456;
  }
  file.extTime = zeq::BuildExtTime(times);
  file.data = {'a', 'b', 'c'};
  file.unpackedSize = 3;
  w.AddEntry(file);
  zeq::EntrySpec folder;
  folder.name = "dir";
  folder.flags = zeq::EntryFlag::DirectoryMask;
  folder.attributes = zeq::kAttrDirectory;
  w.AddEntry(folder);
  zeq::EntrySpec damaged;
  damaged.name = "damaged.bin";
  damaged.data = {1, 2, 3, 4};
  damaged.unpackedSize = 400;
  // The writer spoils the entry's check, so readers meet a damaged header.
  damaged.tweaks.corruptCheck = true;
  w.AddEntry(damaged);
  zeq::EndSpec end;
  end.flags = zeq::EndFlag::HasArchiveCrc | zeq::EndFlag::HasVolumeNumber;
  end.archiveCrc = 0x12345678;
  end.volumeNumber = 3;
  w.AddEnd(end);
  Put("fuzz_archive_walk", "writer-blocks", w.Bytes());
}

// Packed streams for the decoder targets. The LZ target's input is a flags
// byte (1: version 36, 2: the second entry is solid, 4: two entries, the
// first one's length in the next two bytes) and the entries.
void StreamSeeds() {
  struct Sample {
    const char* name;
    std::string data;
  };
  const Sample samples[] = {
      {"text", TextLike(3000, 3)},     {"code", CodeLike(2500)},
      {"bitmap", Bitmap(24, 16, 24)},  {"wave", Wave(2, 16, 600)},
      {"random", RandomBytes(600, 4)}, {"runs", std::string(2000, 'a') + TextLike(300, 5)},
  };
  struct Coding {
    const char* name;
    int level;
    zeq::MethodChoice method;
    zeq::FilterChoice filter;
    zeq::FilterSpec forced;
    int order;
  };
  const Coding codings[] = {
      {"lz1", 1, zeq::MethodChoice::Lz, zeq::FilterChoice::Off, {}, 0},
      {"lz3", 3, zeq::MethodChoice::Auto, zeq::FilterChoice::Auto, {}, 0},
      {"lz5", 5, zeq::MethodChoice::Auto, zeq::FilterChoice::Auto, {}, 0},
      {"ppm4", 3, zeq::MethodChoice::Ppm, zeq::FilterChoice::Off, {}, 4},
      {"ppm16", 3, zeq::MethodChoice::Ppm, zeq::FilterChoice::Off, {}, 16},
      {"ppm64", 3, zeq::MethodChoice::Ppm, zeq::FilterChoice::Off, {}, 64},
      {"x86", 3, zeq::MethodChoice::Lz, zeq::FilterChoice::Forced, {zeq::KindX86Call, 1, 0, 0}, 0},
      {"x86e9",
       3,
       zeq::MethodChoice::Lz,
       zeq::FilterChoice::Forced,
       {zeq::KindX86CallJump, 1, 0, 0},
       0},
      {"delta", 3, zeq::MethodChoice::Lz, zeq::FilterChoice::Forced, {zeq::KindDelta, 4, 0, 0}, 0},
      {"rgb", 3, zeq::MethodChoice::Lz, zeq::FilterChoice::Forced, {zeq::KindRgb, 1, 72, 0}, 0},
      {"audio", 3, zeq::MethodChoice::Lz, zeq::FilterChoice::Forced, {zeq::KindAudio, 2, 0, 0}, 0},
  };
  for (const Coding& c : codings) {
    zeq::CodingOptions options;
    options.method = c.method;
    options.filter = c.filter;
    options.forced = c.forced;
    options.ppm = {c.order > 0 ? c.order : 8, kSeedPpmMb};
    options.ppmGiven = c.order > 0;
    options.bestText = {19, kSeedPpmMb};
    options.bestBinary = {7, kSeedPpmMb};
    for (const Sample& s : samples) {
      zeq::EntryEncoder encoder(c.level, false, options);
      zeq::PackedEntry packed;
      encoder.Encode(zeq::test::Bytes(s.data), s.data.size(), packed);
      // Stored entries are skipped, since they hold no packed stream to decode.
      if (packed.Stored()) continue;
      // Flags byte 0 means version 29 and a single entry that is not solid.
      std::vector<uint8_t> seed = {0};
      seed.insert(seed.end(), packed.packed.begin(), packed.packed.end());
      Put("fuzz_lz_stream", std::string(c.name) + "-" + s.name, seed);
      // A PPM block alone for the model's target: its order, then the coder
      // bytes after the block header (flags, memory, escape).
      const std::vector<uint8_t>& p = packed.packed;
      // Bit 7 clear in the seed's first byte sends the PPM target down its reset path, which
      // rebuilds the header from these order bits; for p[0] = 0xE5 the coder bytes start at 3 and
      // the seed begins with 0x05.
      if (c.order > 0 && p.size() > 3 && (p[0] & 0xA0) == 0xA0) {
        size_t start = 2 + ((p[0] & 0x40) ? 1 : 0);
        std::vector<uint8_t> ppm = {static_cast<uint8_t>(p[0] & 0x1F)};
        ppm.insert(ppm.end(), p.begin() + static_cast<std::ptrdiff_t>(start), p.end());
        Put("fuzz_ppm_stream", std::string(c.name) + "-" + s.name, ppm);
      }
    }
    // Two entries of one solid stream.
    zeq::EntryEncoder solid(c.level, true, options);
    zeq::PackedEntry first, second;
    // Both texts come from generator seed 6, so b repeats a's tail and the second entry can refer
    // to what the first left in the window.
    const std::string a = TextLike(2000, 6), b = TextLike(2000, 6).substr(500) + CodeLike(600);
    solid.Encode(zeq::test::Bytes(a), a.size(), first);
    solid.Encode(zeq::test::Bytes(b), b.size(), second);
    // The first entry's length must fit in the two length bytes.
    if (!first.Stored() && !second.Stored() && first.packed.size() < 65536) {
      // Flags 6 ask for two entries with the second solid, at version 29; the length goes low byte
      // first, so 1300 bytes become 0x14, 0x05.
      std::vector<uint8_t> seed = {2 | 4, static_cast<uint8_t>(first.packed.size()),
                                   static_cast<uint8_t>(first.packed.size() >> 8)};
      seed.insert(seed.end(), first.packed.begin(), first.packed.end());
      seed.insert(seed.end(), second.packed.begin(), second.packed.end());
      Put("fuzz_lz_stream", std::string(c.name) + "-solid", seed);
    }
  }
}

void FilterProgramSeeds() {
  // Every standard kind from KindX86Call to KindUpperCase is tried; kinds with no bytecode give no
  // seed.
  for (uint32_t k = zeq::KindX86Call; k <= zeq::KindUpperCase; ++k) {
    std::vector<uint8_t> code =
        zeq::StandardFilterBytecode(static_cast<zeq::StandardFilterKind>(k));
    if (!code.empty()) Put("fuzz_filter_program", "standard" + std::to_string(k), code);
  }
  Put("fuzz_filter_program", "x86-modulo", zeq::X86ModuloBytecode(false));
  Put("fuzz_filter_program", "x86-modulo-jumps", zeq::X86ModuloBytecode(true));
}

void TextSeeds() {
  Put("fuzz_script", "template",
      "; comment\r\nPath=%ProgramFiles%\\Demo\r\nSavePath\r\nSetup=setup.exe /q\r\n"
      "Presetup=\"pre.exe\" \"a,b\"\r\nSilent=2\r\nOverwrite=2\r\nTitle=Demo \"quoted\"\r\n"
      "TempMode=Install now?\\nReally@Question\r\nTempMode=\"Question, with comma\",Title\r\n"
      "Delete=*.tmp\r\nShortcut=D, \"demo.exe\", \"\", \"Demo\", \"Demo \"\"app\"\"\"\r\n"
      "License=The license\r\n{\r\n<p>Terms</p>   \r\n}\r\nText\r\n{\r\nIntro text\r\n}\r\n"
      "Text=One line\r\nExtSign=x\r\nPath=C:\\Program Files\\Demo\"\r\nPath=.\\here\r\n"
      "Path=\\root\r\n");
  Put("fuzz_script", "lf-only", "Path=\"Demo\"\nText\n{\nline\n\n}\nLicense\n{\n}\n");
  Put("fuzz_text", "html",
      "<html><head><style>p{}</style></head><body><p>One &amp; two</p><br>line<br/>\r\n"
      "  spaced   text</body></html>");
  Put("fuzz_text", "plain", "Plain text\r\n\r\n\r\nwith  runs   of blanks\r\nand lines\r\n");
  Put("fuzz_text", "utf8",
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC </b>x</i>");
  // The first character is the target's flags byte: 0x02 gives the new style with 1024 bytes, 0x03
  // the old style with 1024, 0x20 the new style with 8 + (0x20 >> 2) = 16, and 0x21 the old style
  // with 16.
  const char* volumes[][2] = {
      {"\x02", "setup.part1.exe"},
      {"\x02", "setup.part09.zeq"},
      {"\x03", "setup.zeq"},
      {"\x03", "setup.z99"},
      {"\x03", "dir.v1\\set.z09"},
      {"\x20", "a.part99.exe"},
      {"\x21", "a.z9"},
      {"\x02", "noext"},
  };
  for (const auto& v : volumes) {
    Put("fuzz_volume_names", v[1], std::string(v[0]) + v[1]);
  }
}

// Message blocks made by the archiver from translation files, and one by
// hand with the right-to-left and dialog-size entries.
void MessageSeeds(const std::vector<std::string>& translationFiles) {
  for (const std::string& path : translationFiles) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    zeq::Translation translation;
    std::string block, error;
    if (!zeq::ParseTranslation(text, translation, error) ||
        !zeq::BuildMessageBlock(translation, {}, block, error)) {
      std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", path.c_str(), error.c_str());
      ++gFailures;
      continue;
    }
    // The seed is named after the translation file's stem, so two files with the same stem
    // overwrite each other.
    Put("fuzz_message_block", fs::path(path).stem().string(), block);
  }
  // The lines end in CRLF, LF and a bare CR in turn, so every kind of line end is in the seed.
  Put("fuzz_message_block", "by-hand",
      "***messages***\r\n; comment\n664abaa4=\"Fehler \\\"x\\\" \\n\\t\"\r\n"
      "50a17ae8=\"RTL\"\n077e53df=\"Installieren\"\r3478d231=\"120*110\"");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_FOLDER [TRANSLATION_FILE...]\n");
    // Usage errors exit with 2, unlike failed seeds, which exit with 1.
    return 2;
  }
  gOut = argv[1];
  const fs::path scratch = gOut / ".scratch";
  std::error_code ec;
  // Leftovers from an earlier run are cleared before the tree is made.
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch / "tree");
  MakeTree(scratch / "tree");
  ArchiveSeeds(scratch / "tree", scratch);
  // The other seeds need no tree, so the scratch folder goes before they are made.
  fs::remove_all(scratch, ec);
  WriterSeeds();
  StreamSeeds();
  FilterProgramSeeds();
  TextSeeds();
  // Every argument after the output folder is a translation file.
  MessageSeeds(std::vector<std::string>(argv + 2, argv + argc));
  return gFailures == 0 ? 0 : 1;
}
