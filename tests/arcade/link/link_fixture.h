#pragma once
// A platform link started on a simulated board configured from board.ini text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "arcade/ArcadeLink.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "board/control_panel.h"
#include "support/test_env.h"

class LinkTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Stop();
    board::OverridePanel(nullptr);
    board::ResetBoard();
    board::LoadConfigText(dir_.path(), "");
  }

  // Starts the link on a board described by `ini` (with a call log).
  void Start(const std::string& ini, int testMode = 0) {
    Stop();
    board::LoadConfigText(dir_.path(), "[Run]\nCallLog=calls.log\n" + ini);
    board::ResetBoard();
    ClearArcadeFirstError();
    std::remove((dir_ / "calls.log").c_str());
    ctx_ = new ArcadeContext();
    InitArcadeContext(ctx_);
    ctx_->testMode = testMode;
    ASSERT_EQ(ArcadeInit(ctx_), 1);
  }

  // Exit hand-over and teardown.
  void Stop() {
    if (!ctx_) return;
    ArcadeExit(ctx_);
    DestroyArcadeContext(ctx_);
    delete ctx_;
    ctx_ = nullptr;
  }

  // The names of the logged board calls, in order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    std::istringstream in(testsupport::ReadFile(dir_ / "calls.log"));
    std::string name, result;
    while (in >> name >> result) out.push_back(name);
    return out;
  }
  // The logged calls whose name contains `part`.
  std::vector<std::string> CallsWith(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
      if (c.find(part) != std::string::npos) out.push_back(c);
    return out;
  }
  std::string MasterLog() const { return testsupport::ReadFile(dir_ / "master.log"); }

  // One frame as the application frame drives the link.
  void Frame(bool update = true) {
    ArcadePoll(ctx_);
    if (update) ArcadeUpdate(ctx_);
  }

  void Hold(uint16_t p1, uint16_t p2 = 0, bool test = false) {
    board::PanelState s;
    s.word[0] = p1;
    s.word[1] = p2;
    s.test = test;
    board::OverridePanel(&s);
  }

  testsupport::TempDir dir_;
  ArcadeContext* ctx_ = nullptr;
};
