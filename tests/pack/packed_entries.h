// File entries packed by the archiver's own entry encoder, ready for the
// archive writer: tests build compressed and solid archives from them, and
// damage their packed data at will.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "crypto/crc32.h"
#include "zeqpack/lib/archive/archive_writer.h"
#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq::test {

struct PlainFile {
  std::string name;
  std::string content;
};

// One entry per file, in order, as the builder would pack them at `level`;
// in a solid run the entries continue one stream.
inline std::vector<EntrySpec> PackFiles(const std::vector<PlainFile>& files, int level, bool solid,
                                        const CodingOptions& coding = {}) {
  EntryEncoder encoder(level, solid, coding);
  std::vector<EntrySpec> out;
  for (const PlainFile& f : files) {
    EntrySpec e;
    e.name = f.name;
    e.unpackedSize = f.content.size();
    e.dataCrc = Crc32Of(f.content.data(), f.content.size());
    e.dosTime = (25u << 25) | (6u << 21) | (15u << 16);
    PackedEntry packed;
    encoder.Encode(reinterpret_cast<const uint8_t*>(f.content.data()), f.content.size(), packed);
    e.method = packed.method;
    e.needVersion = packed.needVersion;
    if (packed.solidEntry) e.flags |= EntryFlag::SolidEntry;
    e.data = packed.Stored() ? std::vector<uint8_t>(f.content.begin(), f.content.end())
                             : std::move(packed.packed);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace zeq::test
