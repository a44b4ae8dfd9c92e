// The main dialog's logic: opening, selection notifications, commands, exit.
#include <cstring>
#include <memory>

#include "editor/CharacterFile.h"
#include "editor/ControlIds.h"
#include "editor/ControlLayer.h"
#include "editor/EditorSettings.h"
#include "editor/EditorShell.h"
#include "editor/EditorState.h"
#include "editor/EditorTexts.h"
#include "editor/MainDialog.h"
#include "editor/Playback.h"
#include "editor/chardata/editor_fixture.h"

namespace editortest {
namespace {

using namespace editor;
namespace m = editor::main101;

// Drives the main dialog's procedure through a control table and checks the store, the controls,
// the written files and the recorded message boxes. A test first puts its files in place, then
// calls Open(), which resets the editor state and lets the dialog read kelvot4.inf, and then
// clicks, chooses or types. The store, state, procedure and table live in one fixture object, so a
// change made through a control can be read back from the store straight away, and a change made
// in the store must be shown again before the controls reflect it. The shut-down test goes through
// RunEditor() instead, with a host that opens its own table.
class MainDialogTest : public EditorTest {
 protected:
  // Settings and character files must be written before this call, because the dialog reads them
  // while it opens.
  void Open() {
    ResetEditorState(*state_);
    dialog_.Open(proc_);
  }
  // Plays the exit question with the given answer.
  void Exit(bool yes) {
    // The answer is set before the click because the question is asked and answered inside
    // Click().
    ui_.answerYes = yes;
    dialog_.Click(kIdCancel);
  }
  // The settings file is a fixed block of 256 bytes with the path at the front. For "chara.dat"
  // nine bytes are replaced and 247 zeros remain, which end the string. A path of 256 bytes or
  // more would leave no terminating zero.
  void WriteSettings(const std::string& path) {
    std::string buffer(256, '\0');
    buffer.replace(0, path.size(), path);
    testsupport::WriteFile(Path("kelvot4.inf"), buffer);
  }
  // A data file with graphics: pattern 0 of 5 frames, pattern 7 of 8, pattern 9 of 2.
  void WriteCharacter(const std::string& name) {
    testsupport::Kvt4Fixture fx;
    // Pattern numbers have gaps, so tests can compare filled patterns with empty ones such as 8.
    // The three lengths decide whether a frame number survives a change of pattern.
    for (auto [number, frames] : {std::pair{0, 5}, std::pair{7, 8}, std::pair{9, 2}}) {
      testsupport::Kvt4FixPattern p;
      p.number = number;
      p.moveClass = 1;
      for (int f = 0; f < frames; ++f) {
        testsupport::Kvt4FixFrame fr;
        fr.anim.assign(44, 0);
        // 10000 plus the slot number marks a sprite-cut cell, so 10005 is slot 5, which the
        // fixture names kick.png further down.
        testsupport::PutLe16(fr.anim, 0, static_cast<uint16_t>(10005));
        // The offset names its own frame: pattern 7, frame 3 gets 703. A test can therefore tell
        // from one field which frame is shown.
        testsupport::PutLe16(fr.anim, 2, static_cast<uint16_t>(number * 100 + f));  // offset X
        fr.anim[11] = 1;
        fr.status.assign(56, 0);
        p.frames.push_back(fr);
      }
      fx.patterns.push_back(p);
    }
    fx.parts = testsupport::MakeKvt4PartsFile({{0, "body"}});
    fx.cg = testsupport::MakeKvt4CgFile({{5, "kick.png"}});
    fx.names = {{7, "seven"}};
    std::vector<uint8_t> bytes = testsupport::WriteKvt4Fixture(fx);
    testsupport::WriteFile(Path(name), std::string(bytes.begin(), bytes.end()));
  }

  std::unique_ptr<CharacterStore> store_ = NewStore();
  std::unique_ptr<EditorState> state_ = std::make_unique<EditorState>();
  // Takes references to the two objects above, so it has to be declared after them: members are
  // initialised in declaration order.
  MainDialog proc_{*store_, *state_};
  ControlTable dialog_;
};

TEST_F(MainDialogTest, FirstStartOpensEmptyAndClosingWritesZeroSettings) {
  Open();
  EXPECT_EQ(dialog_.Title(), kEditorTitle);
  EXPECT_EQ(dialog_.centred, 1);
  EXPECT_TRUE(ui_.messages.empty());
  // The list has one entry for each pattern number, empty patterns included, so an entry's index
  // is the pattern number.
  EXPECT_EQ(dialog_.EntryCount(m::kPatternList), 256);
  EXPECT_EQ(dialog_.Selection(m::kPatternList), 0);
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 0);
  EXPECT_TRUE(dialog_.Checked(m::kShowBoxes));
  EXPECT_TRUE(dialog_.Checked(m::kShowAttackBoxes));
  EXPECT_TRUE(dialog_.Checked(m::kZoom1));
  EXPECT_TRUE(dialog_.Checked(m::kReferenceNone));
  EXPECT_EQ(dialog_.Text(m::kPaletteNumber), "0");
  EXPECT_EQ(dialog_.Selection(m::kAnimeFlagList), 1) << "defaults applied";
  Exit(true);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kMsgConfirmExit);
  EXPECT_EQ(ui_.messages[0].caption, kCaptionConfirm);
  EXPECT_TRUE(dialog_.ended());
  EXPECT_EQ(dialog_.result(), 0);
  // With no data file loaded there is no path to remember, yet the full 256-byte block is still
  // written.
  EXPECT_EQ(ReadBytes("kelvot4.inf"), std::vector<uint8_t>(256, 0));
  EXPECT_FALSE(Exists("lastdata.dat")) << "no graphics, no copy";
}

TEST_F(MainDialogTest, SettingsNamingAMissingFileStartEmptyAndSilent) {
  WriteSettings("gone.dat");
  Open();
  // A remembered file that no longer exists is not an error: no message is shown and the title
  // gets no path.
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.titles.empty());
  EXPECT_EQ(dialog_.Title(), kEditorTitle);
  for (const Kvt4Pattern& p : store_->patterns) ASSERT_EQ(p.frameCount, 0);
}

TEST_F(MainDialogTest, SettingsNamingADataFileLoadIt) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  EXPECT_EQ(store_->patterns[7].frameCount, 8);
  ASSERT_EQ(ui_.titles.size(), 1u);
  // The path appears as the settings spell it, here a bare name. After LOAD DATA the title shows
  // the full path from the file dialog.
  EXPECT_EQ(ui_.titles[0], std::string(kEditorTitle) + "  chara.dat");
  // An entry is the three-digit number, the name, a space and the star for a pattern that has
  // frames. Pattern 8 has neither name nor frames, so its entry stops after the colon and space.
  EXPECT_EQ(dialog_.Entry(m::kPatternList, 7), std::string("007 : seven ") + kPatternStar);
  EXPECT_EQ(dialog_.Entry(m::kPatternList, 8), "008 : ");
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 5);
  EXPECT_EQ(dialog_.Entry(m::kFrameList, 0), "000: kick.png");
  Exit(true);
  EXPECT_TRUE(Exists("lastdata.dat"));
  std::vector<uint8_t> settings = ReadBytes("kelvot4.inf");
  ASSERT_EQ(settings.size(), 256u);
  EXPECT_STREQ(reinterpret_cast<const char*>(settings.data()), "chara.dat");
}

TEST_F(MainDialogTest, EscAsksAndNoKeepsEverything) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  // The typed value exists only in the control. Answering No must neither store it in the frame
  // nor wipe it from the field.
  dialog_.SetText(m::kOffsetX, "1234");
  auto before = std::make_unique<Kvt4Pattern>(store_->patterns[0]);
  Exit(false);
  EXPECT_FALSE(dialog_.ended());
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(std::memcmp(before.get(), &store_->patterns[0], sizeof(Kvt4Pattern)), 0);
  EXPECT_EQ(dialog_.Text(m::kOffsetX), "1234");
  EXPECT_FALSE(Exists("lastdata.dat"));
  std::vector<uint8_t> settings = ReadBytes("kelvot4.inf");
  EXPECT_STREQ(reinterpret_cast<const char*>(settings.data()), "chara.dat") << "not rewritten";
  dialog_.Click(m::kExit);  // "終了" asks the same
  EXPECT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, kMsgConfirmExit);
}

TEST_F(MainDialogTest, PatternChoiceStoresIntoTheOldPatternAndKeepsTheFrameNumber) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  dialog_.Choose(m::kFrameList, 3);
  EXPECT_EQ(store_->currentFrame, 3);
  EXPECT_EQ(dialog_.Text(m::kOffsetX), "3");
  dialog_.SetText(m::kOffsetX, "-55");
  // The order inside this step matters: the fields go into pattern 0, frame 3 before pattern 7 is
  // shown. Done the other way round, -55 would be lost or would replace the 703 of pattern 7.
  dialog_.Choose(m::kPatternList, 7);
  EXPECT_EQ(store_->patterns[0].anims[3].offsetX, -55);
  EXPECT_EQ(store_->patterns[7].anims[3].offsetX, 703);
  EXPECT_EQ(store_->currentPattern, 7);
  EXPECT_EQ(store_->currentFrame, 3);
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 8);
  EXPECT_EQ(dialog_.Selection(m::kFrameList), 3);
  EXPECT_EQ(dialog_.Text(m::kOffsetX), "703");
  // Pattern 9 has two frames: frame 0.
  dialog_.Choose(m::kPatternList, 9);
  EXPECT_EQ(store_->currentPattern, 9);
  EXPECT_EQ(store_->currentFrame, 0);
  EXPECT_EQ(dialog_.Selection(m::kFrameList), 0);
  EXPECT_EQ(dialog_.Text(m::kOffsetX), "900");
  EXPECT_GT(dialog_.repaints, 0);
}

TEST_F(MainDialogTest, ADropDownChoiceIsStoredAtOnce) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  dialog_.Choose(m::kBlendList, 2);
  EXPECT_EQ(store_->patterns[0].anims[0].blend, 2);
  dialog_.SetChecked(m::kInterpolate, true);  // a tick waits for the next store
  EXPECT_EQ(store_->patterns[0].anims[0].interpolate, 0);
  // Redraw stores the fields, which is what carries the waiting tick into the frame.
  dialog_.Click(m::kRedraw);
  EXPECT_EQ(store_->patterns[0].anims[0].interpolate, 1);
}

TEST_F(MainDialogTest, LoadDataShowsTheNewCharacter) {
  WriteCharacter("chara.dat");
  Open();
  ui_.openAnswers.push_back({Path("chara.dat")});
  dialog_.Click(m::kLoadData);
  EXPECT_EQ(store_->patterns[9].frameCount, 2);
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 5);
  EXPECT_EQ(dialog_.Entry(m::kPatternList, 9), "009 : " + std::string(" ") + kPatternStar);
  EXPECT_EQ(ui_.titles.back(), std::string(kEditorTitle) + "  " + Path("chara.dat"));
  // A cancelled dialog changes nothing.
  store_->patterns[0].anims[0].offsetX = 42;
  // No answer is queued for this file dialog, which counts as cancelling. The field still shows
  // the loaded offset of 0 while the store holds 42, so storing the fields first would be noticed.
  dialog_.Click(m::kLoadDof);
  EXPECT_EQ(store_->patterns[0].anims[0].offsetX, 42) << "a load does not store the fields";
}

TEST_F(MainDialogTest, BoxClearAndEditChecks) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  store_->patterns[0].boxes[0][0] = {1, 2, 3, 4};
  // Attack boxes share the array with the other boxes and start at slot 40.
  store_->patterns[0].boxes[0][40] = {5, 6, 7, 8};
  // The boxes were written past the dialog, so the fields must be filled again; otherwise a later
  // store from the controls could put the old corners back.
  ShowFrameFields(dialog_, *store_, *state_);
  EXPECT_EQ(dialog_.Text(m::kBoxCorners[2]), "3");
  dialog_.Click(m::kClearBox);
  EXPECT_EQ(std::memcmp(&store_->patterns[0].boxes[0][0], "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_EQ(store_->patterns[0].boxes[0][40].x2, 7) << "attack box kept";
  dialog_.Click(m::kClearAttackBox);
  EXPECT_EQ(store_->patterns[0].boxes[0][40].x2, 0);

  // The two editing modes exclude each other: switching one on clears the other, while switching
  // one off turns nothing on.
  dialog_.SetChecked(m::kEditBoxes, true);
  dialog_.Toggle(m::kEditAttackBoxes);
  EXPECT_FALSE(dialog_.Checked(m::kEditBoxes));
  dialog_.Toggle(m::kEditAttackBoxes);  // unchecking leaves the other
  EXPECT_FALSE(dialog_.Checked(m::kEditBoxes));
  EXPECT_FALSE(dialog_.Checked(m::kEditAttackBoxes));
  dialog_.Toggle(m::kEditBoxes);
  dialog_.Toggle(m::kEditAttackBoxes);
  EXPECT_FALSE(dialog_.Checked(m::kEditBoxes));
  EXPECT_TRUE(dialog_.Checked(m::kEditAttackBoxes));
}

TEST_F(MainDialogTest, StopWithoutPlaybackDoesNothing) {
  Open();
  // Opening may already have repainted, so the test compares with the count at this point and not
  // with zero.
  int repaints = dialog_.repaints;
  dialog_.Click(m::kStop);
  EXPECT_EQ(dialog_.repaints, repaints);
  Playback().active = true;
  dialog_.Click(m::kStop);
  EXPECT_FALSE(Playback().active);
  EXPECT_EQ(dialog_.repaints, repaints + 1);
}

TEST_F(MainDialogTest, SaveDataTakesTheReleaseBox) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  dialog_.SetChecked(m::kRelease, true);
  ui_.saveAnswers.push_back("out.dat");
  dialog_.Click(m::kSaveData);
  EXPECT_TRUE(store_->releaseMode);
  EXPECT_TRUE(Exists("out.dat"));
  ASSERT_FALSE(ui_.saveInitialNames.empty());
  EXPECT_EQ(ui_.saveInitialNames.back(), "") << "release form starts with an empty name";
  dialog_.SetChecked(m::kRelease, false);
  ui_.saveAnswers.push_back("nocg.dof");
  // The box is now unticked while the stored mode is still true, so a command that read the box
  // would turn the mode false.
  dialog_.Click(m::kSaveNoCg);
  EXPECT_TRUE(store_->releaseMode) << "SAVE NOCG leaves the mode as it was";
  EXPECT_TRUE(Exists("nocg.dof"));
}

TEST_F(MainDialogTest, AttackDetailsRunsTheAttackDialog) {
  WriteCharacter("chara.dat");
  WriteSettings("chara.dat");
  Open();
  int resource = 0;
  // The nested dialog runs to its end inside the click that opens it, so its script must be
  // installed beforehand.
  dialog_.onModal = [&](int r, ControlTable& sub) {
    resource = r;
    sub.SetText(attack114::kPower, "250");
    sub.Click(kIdOk);
  };
  dialog_.Click(m::kAttackDetails);
  EXPECT_EQ(resource, kAttackDialogResource);
  EXPECT_EQ(store_->patterns[0].attacks[0].power, 250);
}

// The shell runs the main dialog through its host until it ends.
class ScriptedHost : public DialogHost {
 public:
  std::function<void(ControlTable&)> play;
  void (*handler)(bool) = nullptr;
  int resource = 0;
  // Opens a fresh table, lets the script act on it and returns the dialog's result. play must be
  // set first, since calling an empty std::function throws.
  int RunModalDialog(int r, DialogProc& proc) override {
    resource = r;
    ControlTable table;
    table.Open(proc);
    play(table);
    return table.result();
  }
  void SetActivationHandler(void (*h)(bool)) override { handler = h; }
};

TEST_F(MainDialogTest, ShellRunsTheMainDialogAndShutsDown) {
  ScriptedHost host;
  store_->partsImage.Allocate(16);
  // The table is local to RunModalDialog() and gone when RunEditor() returns, so the script copies
  // out what is checked later.
  bool ended = false;
  host.play = [&](ControlTable& t) {
    ui_.answerYes = true;
    t.Click(kIdCancel);
    ended = t.ended();
  };
  EXPECT_EQ(RunEditor(host, *store_, *state_), 1);
  EXPECT_EQ(host.resource, kMainDialogResource);
  EXPECT_NE(host.handler, nullptr);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(store_->partsImage.loaded()) << "released at shut-down";
  EXPECT_TRUE(Exists("kelvot4.inf"));
}

}  // namespace
}  // namespace editortest
