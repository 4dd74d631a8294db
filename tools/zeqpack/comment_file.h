// The archive comment at the command line: read from a file for "a", shown
// by "l".
#pragma once

#include <string>

#include "zeqpack/lib/archive/comment_block.h"

namespace zeq {
class ArchiveReader;
}

namespace zeq::cli {

// Reads and prepares the comment file; reports on the error stream and
// returns the exit code when it cannot be used (0 when it can).
int LoadCommentFile(const std::string& path, bool utf16, CommentText& out);

// "Comment:" and the comment's lines, when the archive has one.
void PrintComment(ArchiveReader& reader);

}  // namespace zeq::cli
