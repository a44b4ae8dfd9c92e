#pragma once
// Shared pieces of the character data tests: a scripted user interface, a
// scratch folder that is the current folder while a test runs, and stores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"
#include "formats/kelvot4_writer.h"
#include "support/test_env.h"

namespace editortest {

// Records every message and title; answers dialogs from queues (empty: cancel).
class FakeUi : public editor::EditorUi {
 public:
  struct Message {
    std::string text, caption;
  };
  std::vector<Message> messages;
  std::vector<std::string> titles;
  std::deque<std::vector<std::string>> openAnswers;
  std::deque<std::string> saveAnswers;
  std::deque<std::string> folderAnswers;
  std::vector<std::string> saveInitialNames;  // what each save dialog started with
  bool answerYes = false;

  editor::MessageAnswer ShowMessage(editor::UiWindow, const std::string& text,
                                    const std::string& caption,
                                    editor::MessageButtons buttons) override {
    messages.push_back({text, caption});
    if (buttons == editor::MessageButtons::kOk) return editor::MessageAnswer::kOk;
    return answerYes ? editor::MessageAnswer::kYes : editor::MessageAnswer::kNo;
  }
  bool ChooseFilesToOpen(editor::UiWindow, const editor::FileFilter&, bool,
                         std::vector<std::string>* paths) override {
    if (openAnswers.empty()) return false;
    *paths = openAnswers.front();
    openAnswers.pop_front();
    return true;
  }
  bool ChooseFileToSave(editor::UiWindow, const editor::FileFilter&, const std::string& initial,
                        std::string* path) override {
    saveInitialNames.push_back(initial);
    if (saveAnswers.empty()) return false;
    *path = saveAnswers.front();
    saveAnswers.pop_front();
    return true;
  }
  bool ChooseFolder(editor::UiWindow, const std::string&, std::string* folder) override {
    if (folderAnswers.empty()) return false;
    *folder = folderAnswers.front();
    folderAnswers.pop_front();
    return true;
  }
  void SetWindowTitle(editor::UiWindow, const std::string& title) override {
    titles.push_back(title);
  }
};

// Runs each test in a fresh scratch folder with the fake interface installed.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    oldCwd_ = buf;
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    editor::SetUi(&ui_);
  }
  void TearDown() override {
    editor::SetUi(nullptr);
    ASSERT_EQ(::chdir(oldCwd_.c_str()), 0);
  }

  static std::unique_ptr<editor::CharacterStore> NewStore() {
    return std::make_unique<editor::CharacterStore>();
  }
  // Loads small parts and sprite-cut files into the store.
  static void GiveGraphics(editor::CharacterStore& s) {
    std::vector<uint8_t> parts = testsupport::MakeKvt4PartsFile({{0, "body"}, {12, "Arm"}});
    std::vector<uint8_t> cg = testsupport::MakeKvt4CgFile({{0, "punch.bmp"}, {5, "kick.png"}});
    ASSERT_TRUE(s.partsImage.Assign(parts.data(), parts.size()));
    ASSERT_TRUE(s.cgImage.Assign(cg.data(), cg.size()));
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::string s = testsupport::ReadFile(Path(name));
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  bool Exists(const std::string& name) const { return ::access(Path(name).c_str(), F_OK) == 0; }

  testsupport::TempDir dir_;
  FakeUi ui_;

 private:
  std::string oldCwd_;
};

}  // namespace editortest
