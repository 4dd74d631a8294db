// The terminal under the installer: line input that Ctrl-C interrupts, the
// Ctrl-C flag, and plain or bold red output.
#pragma once

#include <string>

namespace zeq::tty {

bool InputIsTerminal();
bool OutputIsTerminal();
bool ErrorIsTerminal();
// Lines and columns of the output terminal (24 by 80 when unknown).
void TerminalSize(int& rows, int& columns);

// Ctrl-C, SIGTERM and SIGHUP only raise a flag while the handler is
// installed; the dialog reads it as a click on Cancel. A second one removes
// the unfinished output and ends the process at once with 255.
void CatchInterrupt();
void ReleaseInterrupt();
// True once per Ctrl-C.
bool TakeInterrupt();

enum class ReadResult { Line, EndOfInput, Interrupted };
// One line from the standard input without its line end.
ReadResult ReadLine(std::string& line);

// Writes the text and flushes; `emphasis` makes it bold red.
void WriteOut(const std::string& text);
void WriteErr(const std::string& text, bool emphasis);

}  // namespace zeq::tty
