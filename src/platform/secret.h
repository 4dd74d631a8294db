// Secrets from the system: random bytes for salts, and a password typed
// without echo.
#pragma once

#include <cstddef>

namespace zeq::os {

// Fills the buffer from the system's random source; false when it fails.
bool FillRandom(void* data, size_t size);

enum class SecretResult {
  Line,        // a line was read (possibly empty)
  EndOfInput,  // the input ended before a line: the user gave up
  NoInput,     // nobody can answer: no terminal and no piped input
};

// Reads one password line: from the controlling terminal with the echo off
// (after showing `prompt` there), or, when there is no terminal, one line
// from the standard input if it is a pipe or a file. The line end is not
// kept; a longer line is cut to capacity - 1 bytes. Nothing is echoed.
SecretResult ReadSecretLine(const char* prompt, char* out, size_t capacity);

// A controlling terminal can be opened for a typed answer.
bool HasControllingTerminal();

}  // namespace zeq::os
