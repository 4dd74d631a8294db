/*
 * Runs the two phases against the program's own file. LoadScript opens it, reads its archive
 * comment and copies it into the shared settings as script text with its length. RunExtraction
 * builds options for command "X" with mask "*" on that file, applies the overwrite flags from the
 * settings, runs an extraction job and records its written files and bytes in a file-local total.
 * Both phases first build the CRC table and reset the error state; the settings must be filled in
 * before RunExtraction reads them.
 */
#include "app/archive_phases.h"

#include <new>

#include "app/sfx_settings.h"
#include "archive/archive_reader.h"
#include "archive/comment_reader.h"
#include "base/dyn_array.h"
#include "base/error_state.h"
#include "crypto/crc32.h"
#include "extract/extract_job.h"
#include "extract/extract_options.h"

namespace zeq {

namespace {

// Zero until the first extraction; each RunExtraction overwrites it, and LastExtractionTotals
// returns it by reference.
ExtractionTotals gTotals;

}  // namespace

const ExtractionTotals& LastExtractionTotals() {
  return gTotals;
}

void LoadScript() {
  BuildCrcTable();
  ResetErrorState();
  ArchiveReader* reader = new (std::nothrow) ArchiveReader();
  if (reader == nullptr) ReportOutOfMemory();
  // A program file without a usable archive simply has no script; the
  // opening has reported why.
  SfxSettings& settings = Settings();
  if (reader->OpenArchive(settings.modulePath.c_str(), nullptr)) {
    DynArray<uint8_t> comment;
    if (ReadComment(*reader, comment, nullptr)) {
      settings.scriptText.assign(reinterpret_cast<const char*>(comment.Items()),
                                 static_cast<size_t>(comment.Count()));
      // The length is the comment's byte count, so it matches the assigned text exactly.
      settings.scriptLength = comment.Count();
    }
  }
  delete reader;
}

void RunExtraction() {
  BuildCrcTable();
  ResetErrorState();
  ExtractOptions* options = new (std::nothrow) ExtractOptions();
  ExtractJob* job = options != nullptr ? new (std::nothrow) ExtractJob() : nullptr;
  if (job == nullptr) ReportOutOfMemory();
  options->command[0] = 'X';
  options->command[1] = '\0';
  options->fileMasks.AddName("*");
  options->archiveNames.AddName(Settings().modulePath.c_str());
  options->restoreSecurity = true;
  const SfxSettings& settings = Settings();
  if (settings.overwriteAll) options->overwriteMode = kOverwriteAll;
  // Checked after overwriteAll, so skipAll wins when both are set.
  if (settings.skipAll) options->overwriteMode = kOverwriteNone;
  job->RunCommand(*options);
  gTotals.files = job->writtenFiles;
  gTotals.bytes = job->writtenBytes;
  delete job;
  delete options;
}

}  // namespace zeq
