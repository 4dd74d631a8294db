// ShellExecuteExA, and a wait that hides the start dialog and keeps the
// thread's message queue from filling without dispatching anything.
#include "platform/program.h"

#include <windows.h>

#include <shellapi.h>

namespace zeq::os {

// The handle starts as kNoProgram and is set only when the shell returns a process handle;
// ShellExecuteExA can succeed with none. The caller closes a returned handle with CloseProgram.
bool StartProgram(const ProgramStart& start, ProgramHandle& process) {
  process = kNoProgram;
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  // NOCLOSEPROCESS asks for the process handle, CONNECTNETDRV lets a network file be reached, and
  // DDEWAIT waits for any DDE conversation to finish before returning.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;
  // The shell shows its own error dialogs only when showErrors is set.
  if (!start.showErrors) info.fMask |= SEE_MASK_FLAG_NO_UI;
  info.nShow = SW_SHOWNORMAL;
  info.lpVerb = start.verb;
  info.lpFile = start.file;
  info.lpParameters = start.parameters;
  if (!ShellExecuteExA(&info)) return false;
  if (info.hProcess != nullptr) process = reinterpret_cast<ProgramHandle>(info.hProcess);
  return true;
}

void WaitForProgram(ProgramHandle process, void* window) {
  if (process == kNoProgram) return;
  HANDLE h = reinterpret_cast<HANDLE>(process);
  HWND dialog = static_cast<HWND>(window);
  bool hidden = false;
  // Only a live, visible window is hidden, and it is remembered so that only that window is shown
  // again.
  if (dialog != nullptr && IsWindow(dialog) && IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    hidden = true;
  }
  // Waits up to two seconds for the program to be ready for input, then polls its exit every 100
  // ms.
  WaitForInputIdle(h, 2000);
  while (WaitForSingleObject(h, 100) == WAIT_TIMEOUT) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  }
  if (hidden) ShowWindow(dialog, SW_SHOWNORMAL);
}

void CloseProgram(ProgramHandle process) {
  if (process != kNoProgram) CloseHandle(reinterpret_cast<HANDLE>(process));
}

bool StartsWithoutShell(const char*) {
  return false;  // decided by the ".exe" extension
}

}  // namespace zeq::os
