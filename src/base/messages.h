// The program's message texts by string-table id. A localized message block
// may replace them through the translation hook.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

enum MessageId : int32_t {
  kMsgSelectDestination = 100,
  kMsgExtracting = 101,
  kMsgSkipping = 102,
  kMsgUnexpectedEnd = 103,
  kMsgFileHeaderCorrupt = 104,
  kMsgCommentHeaderCorrupt = 105,
  kMsgCommentCorrupt = 106,
  kMsgNotEnoughMemory = 107,
  kMsgUnknownMethod = 108,
  kMsgCannotOpen = 109,
  kMsgCannotCreate = 110,
  kMsgCannotCreateFolder = 111,
  kMsgEncryptedCrcFailed = 112,
  kMsgCrcFailed = 113,
  kMsgPackedCrcFailed = 114,
  kMsgWrongPassword = 115,
  kMsgWriteError = 116,
  kMsgReadError = 117,
  kMsgCloseError = 118,
  kMsgVolumeAbsent = 119,
  kMsgUnknownFormat = 120,
  kMsgExtractingFrom = 121,
  kMsgNextVolume = 123,
  kMsgArchiveHeaderCorrupt = 124,
  kMsgClose = 125,
  kMsgError = 126,
  kMsgErrorsEncountered = 127,
  kMsgBytes = 128,
  kMsgModifiedOn = 129,
  kMsgFolderNotAccessible = 130,
  kMsgFilesNotCreated = 131,
  kMsgFilesCorrupt = 132,
  kMsgAllFiles = 133,
  kMsgIntroFirst = 150,
  kMsgIntroLast = 155,
  // Unix systems only: links, the summary of a run, a run that could not ask.
  kMsgLinkOutside = 160,
  kMsgLinkNotCreated = 161,
  kMsgRunSummary = 162,
  kMsgNoTerminal = 163,
  // A file that exists and is kept; a new name the rename prompt refuses.
  kMsgKeeping = 164,
  kMsgNewNameEmpty = 165,
  kMsgNewNameInvalid = 166,
  // The replace question in a terminal.
  kMsgReplaceExists = 167,
  kMsgReplaceExisting = 168,
  kMsgReplaceWithNew = 169,
  kMsgReplaceChoices = 170,
  kMsgRenameTo = 171,
  // Systems that keep alternate data streams as extended attributes.
  kMsgStreamNotKept = 172,
  // The terminal's other questions: letters in one-character brackets
  // answer them, "%s" are the dialog's labels.
  kMsgStartQuestion = 173,
  kMsgStartQuestionFixed = 174,
  kMsgCloseQuestion = 175,
  kMsgLicenseQuestion = 176,
  kMsgLicenseMore = 177,
  kMsgRetryQuestion = 178,
  kMsgYesNoQuestion = 179,
  kMsgVolumeQuestion = 180,
  kMsgPassword = 181,
};

// The built-in text of an id; "" for ids the table does not have.
const char* DefaultMessage(int32_t id);

// The text shown for an id: the translation when a message block provides
// one, else the built-in text (cut to 255 bytes). Never null. The text lives
// in one of eight rotating buffers: it stays valid for eight further calls.
const char* LoadMessage(int32_t id);

// A front end's own forms of some built-in texts (a terminal has keys, not
// buttons); null keeps the built-in text. A translation still wins.
using MessageVariant = const char* (*)(int32_t id);
void SetMessageVariant(MessageVariant variant);

// Where the texts come from instead of the built-in table (the Windows
// program's string-table resource): fills `buffer`, "" for a missing id.
using MessageSource = void (*)(int32_t id, char* buffer, size_t capacity);
void SetMessageSource(MessageSource source);

// Installed by the message table: translates `text` in place.
using MessageTranslator = void (*)(char* text, size_t capacity);
void SetMessageTranslator(MessageTranslator translator);

}  // namespace zeq
