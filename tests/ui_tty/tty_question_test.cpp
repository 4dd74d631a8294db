#include "ui/tty/tty_question.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_table.h"
#include "base/messages.h"

namespace zeq::tty {
namespace {

using Letters = std::vector<std::string>;

std::string KeyOf(int32_t id) {
  char key[9];
  FormatMessageKey(MessageKey(kStringKind, nullptr, DefaultMessage(id)), key);
  return key;
}

// A message block giving message `id` the text `translation`.
class Translated {
 public:
  Translated(int32_t id, const std::string& translation) {
    const std::string block = "***messages***\n" + KeyOf(id) + "=\"" + translation + "\"\n";
    SetMessageBlock(Messages(), block.data(), block.size());
    UseMessageTable();
  }
  ~Translated() {
    SetMessageTranslator(nullptr);
    Messages() = MessageTable();
  }
};

TEST(AnswerLetters, OneCharacterBracketsInOrder) {
  struct Case {
    const char* text;
    Letters letters;
  };
  const Case cases[] = {
      {"[y] Yes   [n] No: ", {"y", "n"}},
      {"[Enter] %s   [b] %s   [c] %s: ", {"b", "c"}},  // a key's name is no letter
      {"[] [ab] [", {}},
      {"[\xC3\xBC] \xC3\xBC"
       "ber [x]",
       {"\xC3\xBC", "x"}},  // a UTF-8 letter is one
      {"[\xC3\xBC\xC3\xBC]", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerLetters(c.text), c.letters) << c.text;
}

TEST(AnswerOf, TheLetterInEitherCaseAndNothingElse) {
  const Letters letters = {"j", "a", "\xC3\xBC"};
  EXPECT_EQ(AnswerOf("j", letters), 0);
  EXPECT_EQ(AnswerOf("A", letters), 1);
  EXPECT_EQ(AnswerOf("\xC3\xBC", letters), 2);
  for (const char* line : {"", "ja", "y", " j", "\xC3"}) EXPECT_EQ(AnswerOf(line, letters), -1);
}

TEST(MakeQuestion, EnglishLabelsFilledInOrder) {
  const Question q = MakeQuestion(kMsgStartQuestion, {"Install", "Browse...", "Cancel"}, 2);
  EXPECT_EQ(q.text, "[Enter] Install   [b] Browse...   [c] Cancel: ");
  EXPECT_EQ(q.letters, (Letters{"b", "c"}));
  // The English replace question: one letter per answer, in the dialog's order.
  EXPECT_EQ(MakeQuestion(kMsgReplaceChoices, {}, 6).letters,
            (Letters{"y", "a", "r", "n", "l", "c"}));
}

TEST(MakeQuestion, TheTranslationsLettersAnswer) {
  Translated de(kMsgReplaceChoices,
                "[j] Ja  [a] Ja, alle  [u] Umbenennen  [n] Nein  [k] Nein, keine  [b] Abbrechen: ");
  const Question q = MakeQuestion(kMsgReplaceChoices, {}, 6);
  EXPECT_EQ(q.text.substr(0, 9), "[j] Ja  [");
  EXPECT_EQ(q.letters, (Letters{"j", "a", "u", "n", "k", "b"}));
  // The English "y" is no longer an answer; "c" would be Abbrechen's only if shown.
  EXPECT_EQ(AnswerOf("y", q.letters), -1);
  EXPECT_EQ(AnswerOf("c", q.letters), -1);
  EXPECT_EQ(AnswerOf("K", q.letters), 4);
}

TEST(MakeQuestion, AFaultyTranslationKeepsEveryAnswerReachable) {
  // Too few letters, the same letter twice (either case), none at all.
  for (const char* text : {"[j] Ja   Nein: ", "[j] Ja   [J] Nein: ", "Ja oder Nein: "}) {
    Translated de(kMsgYesNoQuestion, text);
    const Question q = MakeQuestion(kMsgYesNoQuestion, {}, 2);
    EXPECT_EQ(q.text, text);
    EXPECT_EQ(q.letters, (Letters{"y", "n"})) << text;
  }
}

TEST(MakeQuestion, PlaceholdersBeyondTheLabelsStayAsWritten) {
  // Codes that read no argument reach the question and are shown as
  // written.
  {
    Translated de(kMsgVolumeQuestion, "%s [a] %n %q: ");
    EXPECT_EQ(MakeQuestion(kMsgVolumeQuestion, {"Abbrechen"}, 1).text, "Abbrechen [a] %n %q: ");
  }
  // A translation reading more than the English text is not used at all.
  Translated de(kMsgVolumeQuestion, "%s %d %s [a]: ");
  const std::string english = MakeQuestion(kMsgVolumeQuestion, {"Cancel"}, 1).text;
  EXPECT_EQ(english.find('%'), std::string::npos) << english;
  EXPECT_NE(english.find("Cancel"), std::string::npos) << english;
}

}  // namespace
}  // namespace zeq::tty
