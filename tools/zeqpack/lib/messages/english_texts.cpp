/*
 * Collects every English text the installer shows, each tagged with the kind and context its key
 * is made from. InstallerDialogs holds a fixed table of dialog templates, each with its own texts.
 * InstallerTexts builds the full list in order: the layout switch first, then string ids 100 to
 * 199 with their terminal forms, then each dialog's size entry followed by its texts. KeyOf turns
 * one such text into the eight-character key used by translation files and message blocks.
 */
#include "zeqpack/lib/messages/english_texts.h"

#include "app/message_table.h"
#include "app/terminal_messages.h"
#include "base/messages.h"

namespace zeq {

namespace {

// Inclusive range of string-table ids that InstallerTexts scans; ids whose default message is
// empty are left out.
constexpr int32_t kFirstId = 100;
constexpr int32_t kLastId = 199;

}  // namespace

const std::vector<DialogTexts>& InstallerDialogs() {
  static const std::vector<DialogTexts> dialogs = {
      {"STARTDLG",
       {"Ombrel self-extracting archive", "&Destination folder", "Bro&wse...",
        "Installation progress", "Install", "Cancel"}},
      {"LICENSEDLG", {"License", "Accept", "Decline"}},
      {"GETPASSWORD1",
       {"Enter password", "&Enter password for the encrypted file:", "OK", "Cancel"}},
      {"ASKNEXTVOL",
       {"Next volume is required",
        "You need to have the following volume to continue extraction:", "&Browse...",
        "Insert a disk with this volume and press \"OK\" to try again or press \"Cancel\" to "
        "break extraction",
        "OK", "Cancel"}},
      {"REPLACEFILEDLG",
       {"Confirm file replace", "The following file already exists",
        "Would you like to replace the existing file", "with this one ?", "&Yes", "Yes to &All",
        "&Rename", "&No", "No to A&ll", "&Cancel"}},
      {"RENAMEDLG", {"Rename", "OK", "Cancel", "Rename file", "to"}},
  };
  return dialogs;
}

std::vector<EnglishText> InstallerTexts() {
  std::vector<EnglishText> out;
  // The layout switch comes first. Its English value "LTR" is both its context and its text, so a
  // translator can answer "RTL".
  out.push_back({kDialogKind, "LTR", "LTR",
                 "right-to-left layout: \"RTL\" for a language written from right to left"});
  for (int32_t id = kFirstId; id <= kLastId; ++id) {
    const char* text = DefaultMessage(id);
    // An empty default message means no string is kept under this id.
    if (*text == '\0') continue;
    // A terminal question: its bracketed letters are the keys that answer it.
    const bool question = std::string(text).find("] ") != std::string::npos;
    out.push_back({kStringKind, "", text,
                   "string " + std::to_string(id) + (question ? ", keys in [ ]" : "")});
    // The terminal form follows its default text under the same id and is added only when one
    // exists.
    const char* terminal = TerminalMessage(id);
    if (terminal != nullptr) {
      out.push_back({kStringKind, "", terminal, "string " + std::to_string(id) + ", terminal"});
    }
  }
  for (const DialogTexts& d : InstallerDialogs()) {
    // The size entry has an empty text and goes before the dialog's own texts, so each dialog's
    // group starts with it.
    out.push_back({kDialogKind, d.name, "",
                   std::string(d.name) + " size: width*height in percent, such as 120*100"});
    for (const char* text : d.texts) {
      out.push_back({kDialogKind, d.name, text, d.name});
    }
  }
  return out;
}

std::string KeyOf(const EnglishText& text) {
  // Eight hex digits plus the terminating zero. An empty context is passed as null, so
  // string-table texts are keyed without one.
  char key[9];
  FormatMessageKey(MessageKey(text.kind, text.context.empty() ? nullptr : text.context.c_str(),
                              text.text.c_str()),
                   key);
  return key;
}

}  // namespace zeq
