// A front end for tests: plays a queue of user actions into the start
// dialog's logic and records, in order, everything the logic asks of the
// dialogs, so that a test can check the steps, states and texts of a run.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/license_dialog.h"
#include "app/start_dialog.h"

namespace zeq::test {

struct UserAction {
  int32_t command;           // kCtlInstall, kCtlCancel or kCtlBrowse
  std::string browsed = {};  // Browse: the folder picked ("" = the picker was cancelled)
  bool whileBusy = false;    // delivered by the pump during the extraction
};

class ScriptedDialogs : public Dialogs {
 public:
  std::vector<std::string> trace;
  std::deque<UserAction> actions;
  int32_t licenseAnswer = 1;  // the user's answer in a license dialog that is shown
  std::string currentFolder = "/start";
  std::set<std::string> inaccessible;  // folders EnterFolder refuses
  std::vector<std::string> createdFolders;
  std::string enteredFolder;
  int32_t dialogResult = -2;

  void* Handle() override { return ended_ ? nullptr : this; }
  void SetCaption(const char* text) override { Note("caption", text); }
  void SetControlText(int32_t id, const char* text) override {
    if (id == kCtlDestination) destination_ = text;
    Note("text " + std::to_string(id), text);
  }
  void AddDestinationChoice(const char* text) override { Note("choice", text); }
  void EnableControl(int32_t id, bool enable) override {
    Note(std::string(enable ? "enable " : "disable ") + std::to_string(id));
  }
  void ShowText(const char* text) override { Note("show", text); }
  void EndDialog(int32_t result) override {
    Note("end " + std::to_string(result));
    ended_ = true;
    dialogResult = result;
  }

  int32_t RunStartDialog() override {
    ended_ = false;
    StartDialogInit(*this);
    while (!ended_) {
      if (!posted_.empty()) {
        int32_t id = posted_.front();
        posted_.pop_front();
        StartDialogCommand(*this, id);
      } else {
        DeliverNext();
      }
    }
    return dialogResult;
  }

  int32_t RunLicenseDialog() override {
    Note("license");
    License window(*this);
    LicenseDialogInit(window);
    if (window.result < 0)
      LicenseDialogCommand(window, licenseAnswer == 1 ? kCtlInstall : kCtlCancel);
    return window.result;
  }

  void ShowDialog() override { Note("showdialog"); }
  std::string DestinationText() override { return destination_; }
  void SetDestinationText(const char* text) override {
    destination_ = text;
    Note("destination", text);
  }
  void ClearText() override { Note("clear"); }
  void BeginLog() override { Note("beginlog"); }
  void AppendLogLine(bool bold, const char* text) override { Note(bold ? "error" : "line", text); }
  void SetProgress(uint32_t percent) override { Note("progress " + std::to_string(percent)); }
  int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) override {
    Note("box " + std::to_string(style) + " " + caption, text);
    return kAnswerOk;
  }
  bool BrowseForFolder(const char* title, std::string& path) override {
    Note("browse", title);
    if (browsed_.empty()) return false;
    path = browsed_;
    return true;
  }
  // Delivers only actions meant for a busy dialog, as clicks during work.
  void PumpOneMessage() override {
    if (!actions.empty() && actions.front().whileBusy) DeliverNext();
  }
  void WaitForMessage() override { DeliverNext(); }
  void PostCommand(int32_t id) override {
    Note("post " + std::to_string(id));
    posted_.push_back(id);
  }
  std::string CurrentFolder() override { return currentFolder; }
  void CreateFolders(const std::string& path) override { createdFolders.push_back(path); }
  bool EnterFolder(const std::string& path) override {
    if (inaccessible.count(path) != 0) return false;
    enteredFolder = path;
    return true;
  }

  // Test-side notes (phases, archive steps) go into the same trace.
  void Note(const std::string& what, const std::string& detail = std::string()) {
    trace.push_back(detail.empty() ? what : what + ": " + detail);
  }

 private:
  class License : public DialogWindow {
   public:
    explicit License(ScriptedDialogs& owner) : owner_(owner) {}
    void* Handle() override { return this; }
    void SetCaption(const char* text) override { owner_.Note("license caption", text); }
    void SetControlText(int32_t, const char*) override {}
    void EnableControl(int32_t, bool) override {}
    void ShowText(const char* text) override { owner_.Note("license show", text); }
    void EndDialog(int32_t r) override {
      owner_.Note("license end " + std::to_string(r));
      result = r;
    }
    int32_t result = -1;

   private:
    ScriptedDialogs& owner_;
  };

  // No user left: nobody pressed Install, so the dialog is cancelled.
  void DeliverNext() {
    if (actions.empty()) {
      StartDialogCommand(*this, kCtlCancel);
      return;
    }
    UserAction a = actions.front();
    actions.pop_front();
    browsed_ = a.browsed;
    StartDialogCommand(*this, a.command);
  }

  bool ended_ = true;
  std::string destination_;
  std::string browsed_;
  std::deque<int32_t> posted_;
};

}  // namespace zeq::test
