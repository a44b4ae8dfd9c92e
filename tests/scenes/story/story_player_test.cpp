// The story script interpreter over small scripts: what each command leaves behind,
// whether reading goes on, stops or waits, message typing and closing, fast-forward,
// skipping, the results and SkipStoryScript.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/BattleScene.h"
#include "formats/image_writer.h"
#include "formats/wav_writer.h"
#include "story_fixture.h"
#include "support/gfx_test_graphics.h"

namespace {

using storytest::Advance;
using storytest::Chars;
using storytest::Fast;
using storytest::Next;
using storytest::Skip;
using testsupport::StoryScriptBuilder;

// A sound device without output for the test's life (music and voices load and play).
class SilentSound {
 public:
  // The silent output is chosen before InitSound opens the device. A constructor cannot use the
  // fatal assertions, so the result is kept for the test to check through ok().
  explicit SilentSound(int fileKind = 2) {
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    SoundFileKind = fileKind;
    ok_ = InitSound() == 1;
  }
  // Sounds and the voice are released while their device still exists. The device options and the
  // file kind are globals, so they return to their defaults for the tests that follow.
  ~SilentSound() {
    FreeAllSounds();
    StopVoice();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    SoundFileKind = 2;
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Each test loads a small script through data_, runs it frame by frame with a chosen input, and
// then reads the player's globals and the text at the cursor. As those globals are shared by the
// whole process, tests that change more than the story data resets put them back themselves.
class StoryPlayer : public ::testing::Test {
 protected:
  // Scripts are loaded by a path relative to the working folder, so a test must not run its body
  // unless the temporary folder was entered.
  void SetUp() override { ASSERT_TRUE(cwd_.entered()); }
  // The BC test moves to other scenes.
  void TearDown() override { CurrentScene = SceneId::Story; }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  storytest::StoryData data_{dir_.path()};
};

TEST_F(StoryPlayer, AMissingScriptLoadsNothing) {
  EXPECT_EQ(LoadStoryScript(".\\story\\none.txt"), 0);
  EXPECT_EQ(StoryScriptText, nullptr);
  EXPECT_EQ(SkipStoryScript(), 0);
}

// One command each: the state it leaves and where the cursor stands after one frame.
TEST_F(StoryPlayer, EachCommandGoesOnStopsOrWaits) {
  // The NP 7 after the command is a probe. If reading goes on, NP is read in the same frame, the
  // wait becomes 7 and the cursor moves on to KW. If the command stops the frame, the cursor
  // stands on NP 7 and the wait is still 0.
  struct Case {
    const char* script;  // followed by "NP 7" and "KW"
    const char* cursorAfter;
    bool waitSet;  // the NP after it was read in the same frame
  };
  const Case cases[] = {
      {"NS\r\n", "KW", true},           // goes on
      {"VP\r\n", "KW", true},           // goes on
      {"BI 1 2 3\r\n", "KW", true},     // read and ignored
      {"FL 4\r\n", "KW", true},
      {"CG a 1 2\r\n", "KW", true},
      {"ZZ unknown\r\n", "KW", true},   // no known command passes
      {"// comment\r\n; another\r\n\r\n  \r\n", "KW", true},
      {"RT\r\n", "NP 7", false},        // stops
      {"WT\r\n", "NP 7", false},
      {"XP\r\n", "NP 7", false},
      {"GC\r\n", "NP 7", false},
      {"KW\r\n", "KW", false},          // waits without next
      {"TS\r\n", "NP 7", false},        // the fade-in is not complete below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // TS holds until the intro fade is complete, so its case needs a fade below 1.
    IntroFade = std::string(c.script) == "TS\r\n" ? 0.5f : 1.0f;
    ASSERT_TRUE(data_.Load(std::string(c.script) + "NP 7\r\nKW\r\n"));
    EXPECT_EQ(data_.Run(1), 1);
    // These two stay on their own line, so the cursor is compared with the command itself.
    if (std::string(c.script) == "TS\r\n" || std::string(c.script) == "KW\r\n") {
      EXPECT_EQ(data_.CursorLine(), std::string(c.script).substr(0, 2));
      continue;
    }
    EXPECT_EQ(data_.CursorLine(), c.cursorAfter);
    EXPECT_EQ(StoryWaitFrames, c.waitSet ? 7 : 0);
  }
  IntroFade = 1.0f;
}

TEST_F(StoryPlayer, KeyWaitPassesOnNextAndWaitFramesCountDown) {
  ASSERT_TRUE(data_.Load("KW\r\nNP 3\r\nRT\r\nBT\r\n"));
  data_.Run(5);
  EXPECT_EQ(data_.CursorLine(), "KW");
  // Next moves the cursor off KW but ends the frame there. NP 3 is read in the following frame,
  // and three more frames count the wait down to 0.
  data_.Run(1, Next());
  EXPECT_EQ(data_.CursorLine(), "NP 3");
  data_.Run(1);
  EXPECT_EQ(StoryWaitFrames, 3);
  data_.Run(3);
  EXPECT_EQ(StoryWaitFrames, 0);
  EXPECT_EQ(data_.CursorLine(), "RT");
  EXPECT_EQ(data_.Run(1), 1);
  EXPECT_EQ(data_.Run(1), kStoryStaffRollDone) << "BT";
  EXPECT_EQ(data_.Run(1), kStoryStaffRollDone) << "BT waits on its line";
  // Without advance nothing moves.
  ASSERT_TRUE(data_.Load("NP 2\r\nRT\r\n"));
  data_.Run(4, {0, 0, 0, 0, 0});
  EXPECT_EQ(data_.CursorLine(), "NP 2");
  EXPECT_EQ(StoryFrameCounter, 0);
}

TEST_F(StoryPlayer, MusicNumbersOfBp) {
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "bgm/bgm.txt",
                                     "[BGM_012]\r\nFile=twelve\r\n[BGM_100]\r\nFile=hundred\r\n[BGM_110]\r\nFile=oneten\r\n"));
  std::vector<uint8_t> wav = testsupport::MakeWav({}, std::vector<uint8_t>(4 * 4410, 0));
  for (const char* name : {"twelve", "hundred", "oneten"})
    ASSERT_TRUE(testsupport::WriteFile(dir_ / (std::string("bgm/") + name + ".wav"), wav));
  SilentSound sound(1);
  ASSERT_TRUE(sound.ok());
  struct Case {
    const char* word;
    int music;  // -1 nothing
  };
  // An a in the second place adds 100 to ten times the first digit: 1a is 10 + 100 = 110 and 0a is
  // 100. A plain 12 stays 12, while 0 and an empty word prepare no music.
  const Case cases[] = {{"0a", 100}, {"12", 12}, {"1a", 110}, {"0", -1}, {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Without this, the number of the preceding case would hide a command that prepares nothing.
    PreparedBgm = -1;
    ASSERT_TRUE(data_.Load(std::string("BP ") + c.word + "\r\nKW\r\n"));
    data_.Run(1);
    EXPECT_EQ(PreparedBgm, c.music);
    EXPECT_EQ(data_.CursorLine(), "KW");
  }
}

TEST_F(StoryPlayer, WindowsMapToTheHumanSideUntilXw) {
  struct Case {
    int side;
    const char* before;
    int window;  // MD 0 opens
  };
  // With the human on side 1 the script's window 0 opens as window 1. After an XW 1 the number is
  // used as written, even on side 1.
  const Case cases[] = {{0, "", 0}, {1, "", 1}, {1, "XW 1 1\r\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    HumanSide = static_cast<uint8_t>(c.side);
    StoryScriptBuilder b;
    b.Message("MD", "0 0", {"あい"});
    ASSERT_TRUE(data_.Load(std::string(c.before) + b.Text() + "KW\r\n"));
    data_.Run(3);
    EXPECT_EQ(StorySpeakerWindow, c.window);
    EXPECT_EQ(StoryMessageWindow, c.window);
    // Even and odd windows each keep their own last speaker.
    EXPECT_EQ(StoryLastSpeaker[c.window % 2], c.window);
    EXPECT_EQ(StoryWindows[c.window].total, 2);
    EXPECT_EQ(StoryWindows[c.window].shown, 1);
  }
  // The commands that do not map keep the number.
  HumanSide = 1;
  ASSERT_TRUE(data_.Load("WI 0 10 20 5\r\nFG 0 1\r\nKW\r\n"));
  data_.Run(1);
  EXPECT_EQ(StoryWindows[0].x, 10);
  EXPECT_EQ(StoryWindows[0].extra, 5);
  // FG does map: with the human on side 1, its window 0 is window 1, while WI above wrote to
  // window 0 itself.
  EXPECT_EQ(StoryWindows[1].faceStyle, 1);
  // On side 1 the numbers swap within pairs, 0 with 1 and 19 with 18. 20 lies past the last window
  // and gives -1, which callers must not use as an index.
  EXPECT_EQ(MapStoryWindow(19), 18);
  EXPECT_EQ(MapStoryWindow(20), -1);
}

TEST_F(StoryPlayer, AMessageTypesInThreeFramesACharacterAndClosesOnNext) {
  const std::string script = storytest::MessageThenWait(Chars(30));
  ASSERT_TRUE(data_.Load(script));
  // The frame that reads the message counts towards typing: 89 / 3 is 29 whole characters, and
  // frame 90 completes the thirtieth.
  data_.Run(89);
  EXPECT_EQ(StoryWindows[0].revealed, 29);
  data_.Run(1);
  EXPECT_EQ(StoryWindows[0].revealed, 30) << "90 frames of advance";
  EXPECT_EQ(StoryMessageWindow, 0);

  ASSERT_TRUE(data_.Load(script));
  // After 10 frames the text is still being typed, so the first next completes it and it takes a
  // second one to close it.
  data_.Run(10);
  data_.Run(1, Next());
  EXPECT_EQ(StoryWindows[0].revealed, 30) << "next shows it whole";
  EXPECT_EQ(StoryMessageWindow, 0);
  data_.Run(1, Next());
  EXPECT_EQ(StoryMessageWindow, -1) << "next again closes it";
  EXPECT_EQ(StoryWindows[0].shown, 1) << "the text stays";
  EXPECT_EQ(data_.CursorLine(), "KW");
}

TEST_F(StoryPlayer, ACompleteMessageClosesAfter120FramesUnlessTheVoicePlays) {
  const std::string script = storytest::MessageThenWait(Chars(3));
  ASSERT_TRUE(data_.Load(script));
  // Three characters at three frames each are whole in frame 9, and that frame is already the
  // first of the 120. Hence 119 more leave the message open and one further frame closes it.
  data_.Run(9);
  ASSERT_EQ(StoryWindows[0].revealed, 3);
  EXPECT_EQ(StoryWindows[0].framesComplete, 1);
  data_.Run(119);
  EXPECT_EQ(StoryMessageWindow, 0) << "120 frames complete";
  data_.Run(1);
  EXPECT_EQ(StoryMessageWindow, -1);

  // A voice that plays holds the message open.
  SilentSound sound;
  ASSERT_TRUE(sound.ok());
  // The recording is long so that it is still playing after the 300 frames below.
  std::vector<uint8_t> wav = testsupport::MakeWav({}, std::vector<uint8_t>(4 * 44100 * 10, 0));
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "se/story_se/v1.wav", wav));
  StoryScriptBuilder v;
  v.Command("SE", "v1");
  v.Message("MD", "0 0", {Chars(3)});
  v.Command("KW");
  ASSERT_TRUE(data_.Load(v.Text()));
  // SE does not stop reading, so the voice starts and the message opens in this one frame.
  data_.Run(1);
  ASSERT_EQ(IsSePlaying(kVoiceSlot), 1);
  EXPECT_EQ(StoryVoiceSe, 1);
  data_.Run(300);
  EXPECT_EQ(StoryMessageWindow, 0);
  // The count of complete frames does not start while the voice plays. Otherwise 300 frames would
  // be far beyond the 9 of typing and the 120 of waiting.
  EXPECT_EQ(StoryWindows[0].framesComplete, 0);
  // One next is enough here because the text was already typed out.
  data_.Run(1, Next());
  EXPECT_EQ(StoryMessageWindow, -1) << "next closes it and stops the voice";
  EXPECT_EQ(IsSePlaying(kVoiceSlot), 0);
  EXPECT_EQ(StoryVoiceSe, 0);
}

TEST_F(StoryPlayer, FastRunsToTheNextWaitWithEachEffectEndingWithinTwoFrames) {
  StoryScriptBuilder b;
  b.Command("EF", "0 0 60 0 0 0");
  b.Command("EF", "30000 60 0 0 0 0");  // a 60-frame cross-fade
  b.Command("XY", "1 30");
  b.Command("WD");
  b.Message("MD", "0 0", {Chars(20)});
  b.Command("KW");
  ASSERT_TRUE(data_.Load(b.Text()));
  int frames = 0;
  // Both conditions are needed: the cursor moves on to KW as soon as the message opens, while the
  // message itself is still showing. The limit of 100 stops a script that hangs.
  while ((data_.CursorLine() != "KW" || StoryMessageWindow != -1) && frames < 100) {
    data_.Run(1, Fast());
    ++frames;
    EXPECT_LE(StoryEffect.framesLeft, 1);
  }
  EXPECT_EQ(data_.CursorLine(), "KW");
  // Four effects and one message at two frames each make 10. At normal speed the first cross-fade
  // alone would take 60.
  EXPECT_LE(frames, 10);
  EXPECT_EQ(StoryEffect.id, -1);
  EXPECT_EQ(StoryMessageWindow, -1) << "fast closes the message without waiting";
  EXPECT_EQ(StoryScene.shakeX, 0);
}

// WB gives no direction of its own. It uses the first parameter left by the command before it, so
// XY 1 makes the windows appear and XY 0 makes them disappear.
TEST_F(StoryPlayer, WbFadesInWhenAnEarlierXyLeftP0AtOne) {
  struct Case {
    const char* before;
    int shown, alpha;
  };
  const Case cases[] = {{"XY 1 4\r\n", 1, 255}, {"XY 0 4\r\n", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ASSERT_TRUE(data_.Load(std::string(c.before) + "WB\r\nKW\r\n"));
    // Four frames finish the XY and the rest start the fade, which is still running at the checks.
    // The 25 frames further down outlast it.
    data_.Run(6);
    EXPECT_EQ(StoryEffect.id, 50000);
    EXPECT_EQ(StorySpeakerWindow, -2);
    data_.Run(25);
    EXPECT_EQ(StoryScene.windowsShown, c.shown);
    EXPECT_EQ(StoryScene.windowAlpha, c.alpha);
    EXPECT_EQ(data_.CursorLine(), "KW");
  }
}

TEST_F(StoryPlayer, BcLeavesForTheRouteMapOnlyOutsideABattle) {
  ASSERT_TRUE(data_.Load("BC\r\nKW\r\n"));
  CurrentScene = SceneId::Battle;
  EXPECT_EQ(data_.Run(1), 1);
  EXPECT_EQ(data_.CursorLine(), "KW") << "a battle talk passes BC";
  EXPECT_EQ(CurrentScene, SceneId::Battle);

  CurrentScene = SceneId::Story;
  // Cleared so that the 1 checked below can only come from BC.
  SceneEnterFlag = 0;
  ASSERT_TRUE(data_.Load("BC\r\nKW\r\n"));
  EXPECT_EQ(data_.Run(1), kStoryStaffRollDone);
  EXPECT_EQ(CurrentScene, SceneId::NextStage);
  EXPECT_EQ(SceneEnterFlag, 1);
  EXPECT_EQ(StoryScriptText, nullptr) << "the player was reset";
}

TEST_F(StoryPlayer, EdEndsAtOnceWithoutAStaffRollAndAfterItWithOne) {
  ASSERT_TRUE(data_.Load("ED\r\n"));
  // The end is not a single event: the result repeats in each frame, so a caller that misses one
  // still sees it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(data_.Run(1), kStoryEnded) << i;
  ASSERT_TRUE(data_.Load("RT\r\n"));
  // This frame reads RT, which stops, so the end of the text is met in the next one.
  data_.Run(1);
  EXPECT_EQ(data_.Run(1), kStoryEnded) << "the end of the text acts as ED";

  // With a staff roll (no staffroll.txt: no lines): the roll runs to its flash.
  ASSERT_TRUE(data_.Load("XR 30\r\nED\r\n"));
  int frames = 0, r = 1;
  // The result stays 1 while the roll runs, and the limit of 2000 ends the loop if it never
  // finishes.
  while (r == 1 && frames < 2000) {
    r = data_.Run(1);
    ++frames;
  }
  EXPECT_EQ(r, kStoryStaffRollDone);
  EXPECT_EQ(StaffRoll.speed, 30.0f);
  EXPECT_EQ(StaffRoll.endRequested, 1);
  EXPECT_EQ(StaffRoll.finished, 1);
  EXPECT_EQ(StoryEndingState, 2) << "no windows were shown";
  // 8 s wait and 7 s of logo.
  EXPECT_NEAR(frames, 15 * 60, 3);
  // Fast-forward runs the ended roll 16 times as fast.
  ASSERT_TRUE(data_.Load("XR 30\r\nED\r\n"));
  frames = 0;
  r = 1;
  while (r == 1 && frames < 2000) {
    r = data_.Run(1, Fast());
    ++frames;
  }
  EXPECT_EQ(r, kStoryStaffRollDone);
  // 900 frames at 16 times the speed are about 57, and 70 leaves some room for the start.
  EXPECT_LT(frames, 70);
}

TEST_F(StoryPlayer, SkipFadesFor16FramesThenEnds) {
  const std::string script = storytest::MessageThenWait(Chars(30));
  ASSERT_TRUE(data_.Load(script));
  data_.Run(5);
  // One frame of skip is enough. The fade goes on under plain advance input, 15 frames still
  // return 1 and the sixteenth reports the skip.
  EXPECT_EQ(data_.Run(1, Skip()), 1);
  EXPECT_EQ(StorySkipState, 10);
  EXPECT_EQ(StorySkipLevel, 0.0f);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(data_.Run(1), 1) << i;
  EXPECT_EQ(data_.Run(1), kStorySkipped);
  EXPECT_EQ(data_.Run(1), kStorySkipped) << "every frame from then on";
  // An ending script is not skipped by start.
  ASSERT_TRUE(data_.Load(script));
  // This input differs from Skip() in its first field alone, which marks the script as an ending.
  data_.Run(20, {1, 1, 0, 0, 1});
  EXPECT_EQ(StorySkipState, 0);
}

TEST_F(StoryPlayer, SkipStoryScriptAppliesOnlyTheBackgroundCommands) {
  data_.Picture("Grp/Ending/ed_bg/ed_chaBG01c_00.png", 64, 64, 0xFF808080u);
  StoryScriptBuilder b;
  b.Command("BP", "12");
  b.Command("FC", "0 1 0");
  b.Message("MD", "0 0", {"GB 3"});  // a block holds no commands
  b.Command("XH", "102 0");
  b.Command("NP", "9");
  b.Command("GI", "200");
  b.Command("ED");
  b.Command("GB", "4");
  ASSERT_TRUE(data_.Load(b.Text()));
  // The skip starts effect 50001 with its first parameter at 0 but takes the frame count from the
  // second as it finds it. No frame runs during the skip, so all 20 are still left afterwards.
  StoryEffect.p[1] = 20;  // as an earlier XW 1 20 leaves it
  EXPECT_EQ(SkipStoryScript(), 1);
  // The GB 4 after ED is therefore not reached.
  EXPECT_EQ(data_.CursorLine(), "ED") << "the cursor stays on ED";
  EXPECT_EQ(StoryEndingState, 1);
  EXPECT_EQ(StoryEffect.id, 50001);
  EXPECT_EQ(StoryEffect.p[0], 0);
  EXPECT_EQ(StoryEffect.framesLeft, 20);
  // FC, the message, NP and BP were passed over without effect, so the face, the window, the wait
  // and the music keep their idle values.
  EXPECT_EQ(StoryFacePictures[0], nullptr);
  EXPECT_EQ(StoryMessageWindow, -1);
  EXPECT_EQ(StoryWaitFrames, 0);
  EXPECT_EQ(PreparedBgm, -1);
  EXPECT_EQ(StoryScene.endingToggle, 0);
  EXPECT_NE(StoryScene.endingBackgrounds[0], nullptr) << "XH loads n = 102 as ed_chaBG01c_00";
  EXPECT_EQ(StoryLayerShown[0], 1);
  // A GB first: the skip stops after it; the end of the text ends it too.
  ASSERT_TRUE(data_.Load("FD\r\nGB 0\r\nED\r\n"));
  EXPECT_EQ(SkipStoryScript(), 1);
  EXPECT_EQ(data_.CursorLine(), "ED");
  EXPECT_EQ(StoryEffect.id, -1);
  ASSERT_TRUE(data_.Load("NP 3\r\n"));
  EXPECT_EQ(SkipStoryScript(), 1);
  EXPECT_EQ(StoryEndingState, 1);
}

// Numbers outside the fixed tables do nothing and pass their line.
TEST_F(StoryPlayer, CommandsNamingNoTableEntryPassTheirLine) {
  // The message commands bring a text block with them. It has to be skipped up to its backslash
  // along with the bad number, or the text would be read as commands.
  const char* lines[] = {
      "MD 20 0\r\nあ\\\r\n", "MD -1 0\r\nあ\\\r\n", "MP 25 0\r\nあ\\\r\n", "MS 30 0 0 0 0\r\nあ\\\r\n",
      "FC 10 1 0\r\n",        "FC 12 1 0\r\n",        "FS 20 0 1\r\n",        "FG 20 1\r\n",
      "FW 5 1 0 2 2 0\r\n",   "FI 10 1 1 0\r\n",      "AF 10 1 0\r\n",        "GB 100\r\n",
      "GB -1\r\n",            "GI 100\r\n",           "WI 20 1 1 0\r\n",      "WS 40 1\r\n",
      "MC 20\r\n",            "CS 9 1\r\n",           "NP -5\r\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::string s = line;
    ASSERT_TRUE(data_.Load(testsupport::ToSjis(s) + "NP 4\r\nKW\r\n"));
    // The NP 4 lets the cursor reach KW, which shows that the bad line neither stopped nor held
    // the script.
    data_.Run(3);
    EXPECT_EQ(StoryMessageWindow, -1);
    EXPECT_EQ(data_.CursorLine(), "KW");
    for (const StoryWindow& w : StoryWindows) EXPECT_EQ(w.text, nullptr);
  }
}

TEST_F(StoryPlayer, AMessageKeepsAtMost512BytesAndABlockWithoutItsBackslashEndsTheText) {
  // 300 characters of two bytes are 600 bytes in Shift-JIS, and 512 bytes hold 256 of them. The
  // rest is dropped, but reading still resumes after the backslash.
  ASSERT_TRUE(data_.Load(testsupport::ToSjis("MD 0 0\r\n" + Chars(300) + "\\\r\nKW\r\n")));
  data_.Run(1);
  EXPECT_EQ(StoryWindows[0].total, 256);
  EXPECT_EQ(data_.CursorLine(), "KW");
  ASSERT_TRUE(data_.Load(testsupport::ToSjis("MD 0 0\r\nあい<る>う\r\nい")));
  data_.Run(1);
  EXPECT_EQ(StoryWindows[0].total, 5) << "three, a line break, one; the ruby dropped";
  EXPECT_EQ(StoryWindows[0].lineCount, 2);
  // The cursor must rest on the terminating zero and not run past it, because the later frames
  // read from there again.
  EXPECT_EQ(*StoryCursor, 0);
  // The unfinished block still opens as a normal message: one next completes it, one closes it,
  // and then the end of the text ends the script.
  data_.Run(1, Next());
  data_.Run(1, Next());
  EXPECT_EQ(data_.Run(1), kStoryEnded);
}

TEST_F(StoryPlayer, FighterCommandsActOnTheSlotOfTheCharacter) {
  // The slots are shared globals, so they are cleared before and after the test. Inactive slots
  // left over from elsewhere could otherwise match a character.
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  for (int s = 0; s < 2; ++s) {
    PlayerSlots[s].active = 1;
    PlayerSlots[s].object.chara = static_cast<uint8_t>(s == 0 ? 4 : 6);
    PlayerSlots[s].object.side = static_cast<uint8_t>(s);
  }
  SideRecords[0].currentMember = 0;
  SideRecords[1].currentMember = 1;
  EXPECT_EQ(FindCharacterSlot(6), 1);
  // An unknown character falls back to slot 0, so a caller cannot tell it from a real match there.
  EXPECT_EQ(FindCharacterSlot(9), 0) << "none matches";
  struct Case {
    int side;
    int x1;  // slot 1's x after CO 6 3 -2
  };
  // Script distances are multiplied by 128, so 3 becomes 384, or -384 when the human is on side 1.
  // The vertical -2 is -256 on both sides.
  for (const Case& c : {Case{0, 3 * 128}, Case{1, -3 * 128}}) {
    SCOPED_TRACE(c.side);
    HumanSide = static_cast<uint8_t>(c.side);
    PlayerSlots[1].object.x = PlayerSlots[1].object.y = 0;
    for (PlayerSlot& p : PlayerSlots) {
      p.object.requestedPattern = 0;
      // The priority and the hit mark start at values XA does not write, so its 1000 and 0 show up
      // as changes.
      p.object.requestPriority = 10;
      p.object.hitThisFrame = 1;
    }
    ASSERT_TRUE(data_.Load("CO 6 3 -2\r\nAC 4 17 0\r\nCD 56 0\r\nXA 1 23\r\nKW\r\n"));
    data_.Run(1);
    EXPECT_EQ(PlayerSlots[1].object.x, c.x1) << "dx turns with the human's side";
    EXPECT_EQ(PlayerSlots[1].object.y, -2 * 128);
    // With the human on side 1, XA 1 aims at slot 0 and replaces the 17 with 23, so AC can be
    // checked on side 0 alone.
    if (c.side == 0) EXPECT_EQ(PlayerSlots[0].object.requestedPattern, 17) << "AC, not now";
    EXPECT_EQ(FighterVisible[1], 0) << "56 counts as 6";
    EXPECT_EQ(StoryExtraDisplayWord, 0);
    BattleObject& other = PlayerSlots[c.side == 0 ? 1 : 0].object;
    EXPECT_EQ(other.requestedPattern, 23) << "XA 1: the other side's point fighter";
    EXPECT_EQ(other.requestPriority, 1000);
    EXPECT_EQ(other.hitThisFrame, 0);
  }
  // Hidden fighters stay hidden after the script until this reset shows them again.
  ResetStoryState();
  EXPECT_EQ(FighterVisible[1], 1);
  EXPECT_EQ(StoryDisplayWord, 1);
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
}

TEST_F(StoryPlayer, PicturesLoseTheirExtensionAndLoadIntoTheirSlots) {
  struct Case {
    const char* path;
    const char* base;
  };
  // Only the part after the last dot goes, as in a.b.png. A dot inside a folder name does not
  // count, and neither does one followed by a space.
  const Case cases[] = {{".\\story\\bg\\back01.bmp", ".\\story\\bg\\back01"},
                        {".\\story\\bg.d\\back01", ".\\story\\bg.d\\back01"},
                        {"a.b.png", "a.b"},
                        {"name. x", "name. x"},
                        {"plain", "plain"}};
  for (const Case& c : cases) {
    // The extension is cut off in place, so the path needs a writable copy.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.path);
    RemovePathExtension(buf);
    EXPECT_STREQ(buf, c.base) << c.path;
  }
  // The script asks for back01.bmp while only a PNG exists, so the load succeeds only if the
  // extension was removed first.
  data_.Picture("story/bg/back01.png", 64, 32, 0xFF102030u);
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/ac_face/ac_face03_00.bmp",
                                     testsupport::WriteBmp(testsupport::Picture(32, 16, {200, 100, 50, 255}))));
  ASSERT_TRUE(data_.Load("LB .\\story\\bg\\back01.bmp\r\nAF 2 3 0\r\nKW\r\n"));
  data_.Run(2);
  ASSERT_NE(StoryScene.backgrounds[0], nullptr);
  // The widths 64 and 32 differ so that each slot proves it holds its own picture.
  EXPECT_EQ(HandleWrapper(StoryScene.backgrounds[0])->usedWidth, 64);
  ASSERT_NE(StoryFacePictures[2], nullptr) << "AF: colour and mask pair, the mask missing";
  EXPECT_EQ(HandleWrapper(StoryFacePictures[2])->usedWidth, 32);
  EXPECT_EQ(data_.CursorLine(), "KW");
}

}  // namespace
