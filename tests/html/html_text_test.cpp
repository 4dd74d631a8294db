/*
 * Tests the text helpers that decide whether a text is HTML, convert plain text to HTML and back,
 * and wrap a text into a whole HTML document. Most tests run a table of cases through one function
 * and print the input when a case fails. kStyle is the block put before every text converted from
 * plain text. kHead is the block a UTF-8 document gets inside <html>. One test chains both
 * converters to check what a plain-text fallback shows.
 */
#include "html/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zeq {
namespace {

const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
const std::string kHead =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";

// Only a closing tag counts, so "a<br>b" is not HTML; its '>' must be within 20 characters of the
// '<': with 17 x the '>' is the 20th character, with 18 it is the 21st.
TEST(LooksLikeHtml, NeedsAClosingTagWithinReach) {
  struct Case {
    std::string text;
    bool html;
  } cases[] = {
      {"a<br>b", false},
      {"a</b>", true},
      {"</li>", true},
      {"</" + std::string(20, 'x') + ">", false},
      {"</" + std::string(17, 'x') + ">", true},  // '>' is the 20th character
      {"</" + std::string(18, 'x') + ">", false},
      {"</", false},
      {"</abc", false},
      {"", false},
      {"x </ > y", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeHtml(c.text.c_str()), c.html) << c.text;
}

// A run of n blanks keeps one blank and adds n-1 &nbsp;. A run of k line ends, with k of two or
// more, becomes k-1 <br>. A single line end is kept, and the style block is added even to an empty
// text.
TEST(PlainTextToHtml, KeepsBlankRunsAndParagraphs) {
  struct Case {
    const char* text;
    std::string body;
  } cases[] = {
      {"Hello  world", "Hello &nbsp;world"},
      {"a   b", "a &nbsp;&nbsp;b"},
      {"  lead", " &nbsp;lead"},
      {"One\r\n\r\n\r\nTwo", "One<br><br>Two"},
      {"One\r\n\r\nTwo", "One<br>Two"},
      {"One\r\nTwo", "One\r\nTwo"},
      {"<b>x</b> & y", "<b>x</b> & y"},  // nothing is escaped
      {"end\r\n\r\n", "end<br>"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainTextToHtml(c.text), kStyle + c.body) << c.text;
}

// Tags and style blocks are always dropped and runs of blanks always shrink to one. Entities and
// single line ends change only when the text has a closing tag.
TEST(HtmlToPlainText, DropsTagsAndKeepsParagraphs) {
  struct Case {
    const char* text;
    const char* plain;
  } cases[] = {
      {"<p>First</p><p>Second</p>", "First\r\n\r\nSecond\r\n\r\n"},
      {"<style>p{color:red}</style>Text", "Text"},
      {"<STYLE>p{}</Style>Text</b>", "Text"},
      {"<style>never closed", ""},
      {"a<br>b", "a\r\nb"},
      {"a<BR>b</b>", "a\r\nb"},
      {"a &amp; b</b>", "a b"},
      {"a &b c</b>", "a &b c"},
      {"x &amp;y; z</b>", "x y; z"},
      {"a &amp; b", "a &amp; b"},     // plain text keeps entities
      {"one\r\ntwo</b>", "one two"},  // HTML: a line end is a blank
      {"one\r\ntwo", "one\r\ntwo"},   // plain: kept
      {"\r\nlead</b>", "lead"},       // no blank at the start
      {"a  \r\n  b</b>", "a b"},
      {"a    b", "a b"},
      {"unclosed <tag", "unclosed "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlToPlainText(c.text), c.plain) << c.text;
}

// Tags match in any case, as with </lI>, and each <br> gives one line end.
TEST(HtmlToPlainText, DefaultInstructionsReadAsPlainText) {
  std::string intro =
      " <ul><li>Press <b>Install</b> button to start extraction.</li><br><br>"
      " <li>Use <b>Browse</b> button to select the destination"
      " folder from the folders tree. It can be also entered"
      " manually.</lI><br><br>"
      " <lI>If the destination folder does not exist, it will be"
      " created automatically before extraction.</lI></ul>";
  EXPECT_EQ(HtmlToPlainText(intro.c_str()),
            " Press Install button to start extraction.\r\n\r\n Use Browse button to select the "
            "destination folder from the folders tree. It can be also entered manually.\r\n\r\n "
            "If the destination folder does not exist, it will be created automatically before "
            "extraction.");
}

TEST(HtmlToPlainText, PlainFallbackOfAPlainText) {
  // What a text control shows for a plain text: blank lines stay breaks,
  // single line ends become blanks.
  std::string shown = HtmlToPlainText(PlainTextToHtml("Line one\r\nline two\r\n\r\nNext").c_str());
  // The </style> of the added style block makes the text count as HTML, so the single line end
  // becomes a blank and the one <br> becomes the only line end.
  EXPECT_EQ(shown, "Line one line two\r\nNext");
}

// A text that already starts with an html tag, after blanks and in any case, is not wrapped again.
// Plain text is converted first, so its style block comes before <html>.
TEST(BuildHtmlDocument, WrapsPlainAndHtmlTexts) {
  struct Case {
    const char* text;
    bool utf8;
    std::string doc;
  } cases[] = {
      {"<b>Hi</b>", false, "<html><b>Hi</b></html>"},
      {"<b>Hi</b>", true, "\xEF\xBB\xBF<html>" + kHead + "<b>Hi</b></html>"},
      {"  <HTML><body>x</body></html>", false, "<html><body>x</body></html>"},
      {"Hello  you", false, kStyle + "<html>Hello &nbsp;you</html>"},
      {"Hi", true, "\xEF\xBB\xBF" + kStyle + "<html>" + kHead + "Hi</html>"},
      {"  x", false, kStyle + "<html> &nbsp;x</html>"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildHtmlDocument(c.text, c.utf8), c.doc) << c.text;
}

// The third argument converts the finished document. If it fails, the byte order mark is left out
// and the charset name in the head is altered.
TEST(BuildHtmlDocument, FailedConversionSpoilsTheCharsetName) {
  auto failing = [](const std::string&, std::string&) { return false; };
  std::string spoiled = kHead;
  spoiled[spoiled.find("utf-8")] = '_';
  EXPECT_EQ(BuildHtmlDocument("<b>x</b>", true, failing), "<html>" + spoiled + "<b>x</b></html>");
  EXPECT_EQ(BuildHtmlDocument("x", true, failing), kStyle + "<html>" + spoiled + "x</html>");

  // The '!' lands after </html> while the mark stays in front, so the whole document goes through
  // the converter and the mark is added afterwards.
  auto upper = [](const std::string& in, std::string& out) {
    out = in + "!";
    return true;
  };
  EXPECT_EQ(BuildHtmlDocument("<b>x</b>", true, upper),
            "\xEF\xBB\xBF<html>" + kHead + "<b>x</b></html>!");
}

}  // namespace
}  // namespace zeq
