// Removing what an installation asks to remove: whole folder trees and
// files that are in use.
#pragma once

namespace zeq::os {

// Deletes a folder with all its contents, silently; a link inside (or the
// name itself, when it is a link) is removed as a link and never followed.
// True when the name no longer exists.
bool RemoveTree(const char* path);

// Removes a folder only when it is empty.
bool RemoveEmptyFolder(const char* path);

// Schedules a file for deletion at the next restart (Windows NT only).
bool DeleteAtRestart(const char* path);

}  // namespace zeq::os
