// Translation files, the message blocks made from them, the template, and
// the texts the template lists against the Windows module's resources.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/message_table.h"
#include "base/messages.h"
#include "zeqpack/lib/messages/english_texts.h"
#include "zeqpack/lib/messages/translation_file.h"

namespace zeq {
namespace {

// Reads a file of the source tree under ZEQ_SOURCE_DIR whole and in binary mode; a file that
// cannot be opened yields an empty string.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(ZEQ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TranslationFile, EntriesCommentsAndCharset) {
  Translation t;
  std::string error;
  // The input mixes a comment, a charset line, a blank line, a CRLF ending, leading spaces, an
  // empty text, and escaped quotes followed by trailing spaces; all of it must parse.
  ASSERT_TRUE(
      ParseTranslation("# a comment\n# charset: windows-1252\n\n664abaa4=\"Fehler\"\r\n  "
                       "3478d231=\"\"\n"
                       "077e53df=\"Sag \\\"ja\\\"\"  \n",
                       t, error))
      << error;
  EXPECT_EQ(t.charset, "windows-1252");
  ASSERT_EQ(t.entries.size(), 2u);  // the empty one keeps the English text
  EXPECT_EQ(t.entries[0].key, "664abaa4");
  // The escaped quotes stay escaped in the parsed text; they come out as plain quotes only when
  // the installer reads the built block.
  EXPECT_EQ(t.entries[1].text, "Sag \\\"ja\\\"");
  EXPECT_EQ(t.entries[1].line, 6);
}

TEST(TranslationFile, RefusedLines) {
  // The cases are an unquoted text, an upper-case key, text after the closing quote, a control
  // byte, a repeated key, and two malformed dialog sizes.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"664abaa4=Fehler\n", "line 1: not an entry"},
      {"\n664ABAA4=\"Fehler\"\n", "line 2: not an entry"},
      {"664abaa4=\"Fehler\" text\n", "line 1: not an entry"},
      {"664abaa4=\"Feh\x01ler\"\n", "line 1: a control character"},
      {"664abaa4=\"a\"\n664abaa4=\"b\"\n", "line 2: the key 664abaa4 is given twice"},
      {"3478d231=\"120*\"\n", "line 1: a dialog's size is WIDTH*HEIGHT"},
      {"3478d231=\"5*100\"\n", "line 1: a dialog's size is WIDTH*HEIGHT"},
  };
  // Each case must fail, and its error must start with the expected text, since rfind at position
  // 0 is a prefix test; anything after that prefix may vary.
  for (const Case& c : cases) {
    Translation t;
    std::string error;
    EXPECT_FALSE(ParseTranslation(c.text, t, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(TranslationFile, BlockInTheModulesCodePage) {
  Translation t;
  std::string error, block;
  // The translation holds a non-ASCII character in UTF-8; the block converts it to the module's
  // single-byte code page, adds the header line, ends lines with CRLF and keeps the escapes.
  ASSERT_TRUE(ParseTranslation("664abaa4=\"Schlie\xc3\x9f\x65n \\\"x\\\"\"\n", t, error));
  ASSERT_TRUE(BuildMessageBlock(t, "windows-1252", block, error)) << error;
  EXPECT_EQ(block,
            "***messages***\r\n664abaa4=\"Schlie\xdf"
            "en \\\"x\\\"\"\r\n");
  // Read back as the installer reads it.
  MessageTable table;
  // This is the installer's lookup: the English text "Error" is replaced by the entry the
  // translation gives for it, and its escaped quotes come out plain.
  SetMessageBlock(table, block.data(), block.size());
  char out[64];
  TranslateText(table, out, sizeof out, "Error", nullptr, kStringKind);
  EXPECT_STREQ(out,
               "Schlie\xdf"
               "en \"x\"");
  // UTF-8 as it stands for the terminal module.
  ASSERT_TRUE(BuildMessageBlock(t, "", block, error));
  // With an empty code page, the block keeps the UTF-8 bytes as they are.
  EXPECT_NE(block.find("Schlie\xc3\x9f"
                       "en"),
            std::string::npos);
  // A character the code page lacks.
  ASSERT_TRUE(ParseTranslation("664abaa4=\"\xe2\x82\xac\"\n", t, error));
  // The character has no form in ISO-8859-1, so the build fails, and the error names the entry's
  // line.
  EXPECT_FALSE(BuildMessageBlock(t, "ISO-8859-1", block, error));
  EXPECT_EQ(error, "line 1: the text cannot be written in ISO-8859-1");
}

TEST(TranslationFile, FormatsKeepTheirArguments) {
  // 912bd300: "Installed %d files (%s bytes) into %s in %s s".
  Translation t;
  std::string block, error;
  ASSERT_TRUE(ParseTranslation("912bd300=\"In %s: %d Dateien, %s Bytes, %s s\"\n", t, error));
  // The English format has %d, %s, %s, %s in that order. The first translation has the same
  // conversions in another order and is refused; the second keeps the order and builds.
  EXPECT_FALSE(BuildMessageBlock(t, "", block, error));
  EXPECT_NE(error.find("line 1: the translation must keep"), std::string::npos) << error;
  ASSERT_TRUE(ParseTranslation("912bd300=\"%d Dateien (%s Bytes) in %s, %s s\"\n", t, error));
  EXPECT_TRUE(BuildMessageBlock(t, "", block, error)) << error;
}

TEST(TranslationFile, BlockTooLarge) {
  Translation t;
  // Each entry line is an 8-character key, '=', two quotes, 250 bytes of text and CRLF, which is
  // 263 bytes; 300 such lines make 78900 bytes, past the 65536-byte limit.
  for (int i = 0; i < 300; ++i) {
    char key[9];
    FormatMessageKey(static_cast<uint32_t>(i), key);
    t.entries.push_back({key, std::string(250, 'x'), i + 1});
  }
  std::string block, error;
  EXPECT_FALSE(BuildMessageBlock(t, "", block, error));
  EXPECT_NE(error.find("at most 65536"), std::string::npos) << error;
}

TEST(MessageTemplate, ListsEveryTextOnceWithAnEmptyEntry) {
  Translation t;
  std::string error;
  const std::string text = MessageTemplate();
  ASSERT_TRUE(ParseTranslation(text, t, error)) << error;
  // The template gives every key an empty text, and empty texts are not kept as entries, so
  // parsing it yields no entries at all.
  EXPECT_TRUE(t.entries.empty());
  std::set<std::string> keys;
  for (const EnglishText& e : InstallerTexts()) {
    // KeyOf must give each installer text a key of its own; if two texts shared a key, they would
    // also share one translation.
    EXPECT_TRUE(keys.insert(KeyOf(e)).second) << e.context << " " << e.text;
    EXPECT_NE(text.find(KeyOf(e) + "=\"\"\n"), std::string::npos) << e.text;
  }
  // The keys that the tests above use must each be among the installer texts.
  for (const char* key : {"664abaa4", "077e53df", "3478d231", "50a17ae8"}) {
    EXPECT_EQ(keys.count(key), 1u) << key;
  }
}

// Texts of a resource script: "" stands for a quote, \n for a line break.
std::vector<std::string> QuotedTexts(const std::string& line) {
  std::vector<std::string> out;
  // Each pass reads one quoted text; i ends just past its closing quote, so the next find looks
  // for the opening quote of the following text.
  for (size_t i = line.find('"'); i != std::string::npos; i = line.find('"', i)) {
    std::string text;
    for (++i; i < line.size(); ++i) {
      // A doubled quote is checked before the single closing quote, so that it is read as one
      // quote and not as the end of the text.
      if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        text += '"';
        ++i;
      } else if (line[i] == '"') {
        break;
      } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
        text += '\n';
        ++i;
      } else {
        text += line[i];
      }
    }
    out.push_back(text);
    // Steps past the closing quote; otherwise the next search would find that same quote and take
    // it as an opening one.
    ++i;
  }
  return out;
}

// The catalogue the template is made from holds what the Windows module's
// resources hold: every dialog's caption and control texts, every string.
TEST(MessageTemplate, MatchesTheResourceScript) {
  // The script is read by its layout: dialog headers start in column 0, CAPTION starts a line, and
  // controls and string-table entries are indented by two spaces.
  std::istringstream rc(ReadSource("src/ui/win32/zeqsfx.rc"));
  std::map<std::string, std::vector<std::string>> dialogs;
  std::map<int, std::string> strings;
  std::string line, dialog;
  bool inStrings = false;
  while (std::getline(rc, line)) {
    // A dialog header has no indent, and its first word is the name; dialogs[dialog] records the
    // dialog even if no texts follow.
    if (line.find(" DIALOG") != std::string::npos && line[0] != ' ') {
      dialog = line.substr(0, line.find(' '));
      dialogs[dialog];
    } else if (line.rfind("STRINGTABLE", 0) == 0) {
      inStrings = true;
      // Clearing the dialog name stops later CAPTION or CONTROL lines from being counted for the
      // last dialog.
      dialog.clear();
    } else if (line.rfind("CAPTION ", 0) == 0 && !dialog.empty()) {
      dialogs[dialog].push_back(QuotedTexts(line).at(0));
    } else if (line.rfind("  CONTROL ", 0) == 0 && !dialog.empty()) {
      std::string text = QuotedTexts(line).at(0);
      // Controls whose first quoted text is empty are skipped, so only real texts are compared.
      if (!text.empty()) dialogs[dialog].push_back(text);
    } else if (inStrings && line.rfind("  ", 0) == 0) {
      // stoi skips the two leading spaces and reads the string's numeric id; the first quoted text
      // on the line is the string itself.
      strings[std::stoi(line)] = QuotedTexts(line).at(0);
    }
  }
  ASSERT_GE(dialogs.size(), 4u);
  std::map<std::string, std::vector<std::string>> listed;
  for (const DialogTexts& d : InstallerDialogs()) {
    listed[d.name] = std::vector<std::string>(d.texts.begin(), d.texts.end());
  }
  // The catalogue must list the same dialogs, with the same texts in the same order, as the
  // script.
  EXPECT_EQ(listed, dialogs);
  ASSERT_FALSE(strings.empty());
  // For each string-table id, DefaultMessage must return the script's English text.
  for (const auto& [id, text] : strings) EXPECT_EQ(DefaultMessage(id), text) << id;
}

// The German translation has every key of the template (only the size and
// right-to-left entries may stay empty) and no key the template lacks, so a
// new or changed English text fails here until it is translated.
TEST(GermanTranslation, IsComplete) {
  std::string error;
  const std::string file = ReadSource("translations/de.txt");
  ASSERT_FALSE(file.empty());
  Translation de;
  ASSERT_TRUE(ParseTranslation(file, de, error)) << error;
  EXPECT_EQ(de.charset, "windows-1252");
  std::map<std::string, std::string> given;
  for (const TranslationEntry& e : de.entries) given[e.key] = e.text;
  std::set<std::string> known;
  for (const EnglishText& t : InstallerTexts()) {
    const std::string key = KeyOf(t);
    known.insert(key);
    // Here "optional" means an empty English text or the context LTR; every other text needs a
    // parsed, non-empty translation.
    const bool optional = t.text.empty() || t.context == "LTR";
    // The raw file is searched, not the parsed entries, because an empty entry is dropped by
    // parsing yet must still be present.
    EXPECT_TRUE(file.find("\n" + key + "=\"") != std::string::npos)
        << "no entry for " << t.note << ": \"" << t.text << "\" (" << key << ")";
    if (!optional) {
      EXPECT_EQ(given.count(key), 1u) << "untranslated: " << t.note << ": \"" << t.text << "\"";
    }
  }
  // A parsed key that no installer text has is reported as stale.
  for (const auto& [key, text] : given) EXPECT_EQ(known.count(key), 1u) << "stale entry " << key;
  std::string block;
  // The whole file must also build into a block in its own charset, so every text can be written
  // in that charset.
  EXPECT_TRUE(BuildMessageBlock(de, de.charset, block, error)) << error;
}

}  // namespace
}  // namespace zeq
