/*
 * Turns a fixed table of phrases into the script files of the arcade story, plus the staff roll's
 * line table. WriteStory walks the cast; for a character it picks a temperament, builds opening,
 * ending, talk and quote texts as strings, and hands them to the sink through Put. Which phrases,
 * faces and voices appear depends just on the cast entry, the battle number and the Ex flag, so
 * the same cast gives the same files. The command words written here have to fit the argument
 * table in StoryCheck.cpp.
 */
#include "Story.h"

#include <cstdio>
#include <stdexcept>

#include "Figures.h"
#include "Music.h"
#include "Sounds.h"
#include "formats/story_script_writer.h"

namespace sampledata::media {
namespace {

using testsupport::StoryScriptBuilder;
using testsupport::WinQuotePlan;
using Lines = std::vector<std::string>;

// The words of one temperament; every body has one, the boss its own.
struct Temper {
  Lines start1, start2;      // the opening, two pages
  Lines talkMiddle;          // alone before the middle battle
  // One exchange in three turns. bossReply is spoken by the boss but taken from the challenger's
  // temperament, so it answers that row's talkBoss line.
  Lines talkBoss, bossReply, talkBossAfter;
  Lines ending1, ending2;
  std::string quotes[3];     // general win quotes (picture 0, 1, 2)
  // QuoteFile leaves this out for the boss himself, so the boss row's text is not written.
  std::string bossQuote;     // after beating the boss
};

// Row order matters: TemperOf reaches rows 0 to 5 by remainder and row 6 by the boss's number, so
// a new row means changing its arithmetic too.
const Temper kTempers[7] = {
    {// 0: the brawler
     {"よし、今日も力が　あふれてくる！", "強い　やつは　どこだ！"},
     {"ひとりずつ　たおして　いけば、", "いつか　最強に　なれるはずだ。"},
     {"まだまだ　こんなものじゃ　ない。", "次の　あいてを　つれてこい！"},
     {"おまえが　さいごの　あいてか。"},
     {"ここまで　来た　ことは　ほめてやろう。", "だが　それも　ここまでだ。"},
     {"ごちゃごちゃ　言うな！　いくぞ！"},
     {"勝った……　ついに　勝ったぞ！"},
     {"だが　上には　上が　いる。", "また　一から　きたえなおしだ！"},
     {"どうだ！　これが　おれの　力だ！", "ハッハッハ！■もう一回　やるか？", "たっぷり　ねて　出なおしてこい。"},
     "おまえの　力、■たしかに　うけとめたぞ！"},
    {// 1: the swordsman
     {"風が　さわいでいる……。", "今夜は　ながい　夜に　なりそうだ。"},
     {"この　刀に　かけて、", "道を　きりひらいて　みせよう。"},
     {"心を　しずめよ。", "まよいは　手を　にぶらせる。"},
     {"そなたが　この　さわぎの　もとか。"},
     {"いかにも。", "その　刀で　私に　とどくかな？"},
     {"とどかせて　みせる。　まいる！"},
     {"……おわったか。"},
     {"風が　やんだ。", "私も　しばし　刀を　おさめよう。"},
     {"まだ　あさい。", "道は　ながいぞ。■またいずれ。", "……いい　うでだった。"},
     "そなたの　やみも、■いつか　はれよう。"},
    {// 2: the athlete
     {"さあ、　今日も　はりきって　いこう！", "目ざすは　もちろん　ゆうしょう！"},
     {"あせ　かいて、", "たのしんだ　もの　勝ち　だよね！"},
     {"いい　かんじ！", "この　ちょうしで　どんどん　いくよ！"},
     {"あなたが　さいごの　あいて？"},
     {"げんきな　ものだ。", "その　えがおを　くもらせて　やろう。"},
     {"くもらせないよ！　全力で　いくから！"},
     {"やった！　やったよ！"},
     {"みんな、　おうえん　ありがとう！", "また　次の　大会で　あおうね！"},
     {"いえーい！　ぶい！", "ふふっ、■まだまだ　いけるよ！", "いい　しあい　だったね！"},
     "こわかった……■でも　勝ったよ！"},
    {// 3: the mystic
     {"ほしが　うごいた……。", "みちびきの　ときが　来たようだ。"},
     {"ちからの　ながれを　見よ。", "すべては　ひとつに　つながる。"},
     {"まだ　見えぬ。", "だが　こたえは　ちかい。"},
     {"やみの　中心に　いるのは　おまえか。"},
     {"よく　ここまで　来た。", "その　目で　なにを　見る？"},
     {"おまえの　さきに　ある　ひかりを。"},
     {"ほしが　しずまった……。"},
     {"ながれは　もとに　もどった。", "私も　ねむりに　つくと　しよう。"},
     {"さだめは　かわらぬ。", "ふふふ……■見えて　いたよ。", "しずかに　ねむれ。"},
     "やみも　また、■ひかりの　一部。"},
    {// 4: the knight
     {"めいれいは　うけた。", "この　ちの　へいわを　まもる。"},
     {"たてを　かかげよ。", "われらは　まけぬ！"},
     {"ひとつ　また　ひとつ。", "つとめは　まだ　おわらない。"},
     {"とうとう　みつけたぞ。"},
     {"まじめな　ことだ。", "だが　その　たてで　私は　とめられぬ。"},
     {"とめて　みせる。　いざ！"},
     {"つとめは　はたした。"},
     {"へいわが　もどった。", "だが　私は　これからも　見はり　つづける。"},
     {"きしの　ほこりに　かけて！", "まだ　やるか？■あいてに　なろう。", "いい　たたかい　だった。"},
     "これで　へいわが■もどる……。"},
    {// 5: the beast kid
     {"ねえねえ、　なにか　おもしろい　こと　ない？", "よーし、　たんけんに　しゅっぱつだ！"},
     {"つよい　ひとと　あそぶの、", "だいすき！"},
     {"おなか　すいたー。", "でも　まだ　あそべるよ！"},
     {"あっ、　おおきい　ひと　はっけん！"},
     {"こどもが　なにを　しに　来た。", "かえる　なら　今の　うちだ。"},
     {"かえらないよー！　あそぼ！"},
     {"かったー！　わーい！"},
     {"ぼうけん　おしまい！", "おうちに　かえって　ごはんに　しよっと！"},
     {"へへーん！", "もう　いっかい　あそぼ！■ね！", "たのしかったー！"},
     "おおきい　ひとも■たいした　こと　ないね！"},
    {// 6: the boss
     {"すべての　力は　私の　もとに　あつまる。", "だれも　この　ながれは　とめられぬ。"},
     {"さあ、　来るが　いい。", "たおした　ものの　力は　私の　ものだ。"},
     {"よわい。", "この　ていどでは　まるで　たりぬ。"},
     {"かげが　ひとつ……　おまえか。"},
     {"私に　にた　ものが　いるとは　な。", "ならば　ためして　やろう。"},
     {"どちらが　ほんものか　はっきり　させる。"},
     {"力は　すべて　私の　ものだ。"},
     {"だが　この　むなしさは　なんだ……。", "まだ　たりぬ　と　いうのか。"},
     {"ひざまずけ。", "ふっ……■つまらぬ。", "それが　おまえの　げんかいだ。"},
     "私を　こえる　ものなど■いない。"},
};

const Temper& TemperOf(const CastEntry& e) {
  // The boss is tested first, by character number, because a remainder of 6 can't yield row 6. A
  // fighter index of 8 would give 8 % 6 = 2, the athlete.
  return e.number == kBossCharacter ? kTempers[6] : kTempers[e.fighter % 6];
}

// The stage a character's story scenes stand on: one of its own design.
int HomeStage(const CastEntry& e) { return e.fighter + 1; }
constexpr int kBossStage = 33;

std::string Num(int n) { return std::to_string(n); }

// One page of a speaker: the face, the voice, the message.
void Page(StoryScriptBuilder& b, int window, const CastEntry& who, int face, const Lines& lines, int voice) {
  // Face and message get the same window number, so a speaker's picture and words stay together
  // when two windows are in use.
  b.Command("FC", Num(window) + " " + Num(who.number) + " " + Num(face));
  // A negative voice leaves the SE line out and gives a silent page; TalkScript uses this for the
  // challenger's last turn against the boss.
  if (voice >= 0) b.Command("SE", StoryVoiceName(who.number, voice));
  b.Message("MD", Num(window) + " 0", lines);
}

std::string StartScript(const CastEntry& e, bool ex) {
  const Temper& t = TemperOf(e);
  StoryScriptBuilder b;
  b.Comment(e.name + (ex ? " (Ex)" : "") + ": the opening of the arcade course");
  b.Command("BP", Num(kStoryMusic));
  b.Command("GB", Num(HomeStage(e)));
  // CheckStoryScript asks for six integers after EF, so the trailing zeros have to stay.
  b.Command("EF", "0 3 1 0 0 0");
  b.Command("EF", "0 2 40 0 0 0");
  b.Command("NP", "20");
  b.Command("XW", "1 20");
  Page(b, 0, e, 0, t.start1, 0);
  // The opening takes shared sound 1 and the ending sound 0, so StorySoundNames must hold at least
  // two names.
  b.Command("SE", StorySoundNames()[1]);
  Page(b, 0, e, ex ? 2 : 1, t.start2, 1);
  b.Command("FS", "0 0 0");
  b.Command("FD");
  b.Command("BS", "1");
  b.Command("EF", "0 3 30 0 0 0");
  b.Command("NP", "30");
  b.Command("BC");
  return b.Text();
}

// Same two-page frame as StartScript, but the second page gains an extra line and the script
// closes with ED instead of BC.
std::string EndingScript(const CastEntry& e, bool ex) {
  const Temper& t = TemperOf(e);
  StoryScriptBuilder b;
  b.Comment(e.name + (ex ? " (Ex)" : "") + ": the ending, then the staff roll");
  b.Command("BP", Num(kEndingMusic));
  b.Command("GB", Num(HomeStage(e)));
  b.Command("EF", "0 1 1 0 0 0");
  b.Command("EF", "0 0 60 0 0 0");
  b.Command("SE", StorySoundNames()[0]);
  b.Command("NP", "40");
  b.Command("XW", "1 20");
  Page(b, 0, e, 0, t.ending1, 0);
  // One word carries its reading above it.
  Lines second = t.ending2;
  // The farewell goes onto a copy, as the table is const and shared. Angle brackets are the one
  // ASCII that the checker strips before it demands two-byte characters, which is why EX passes
  // through FullWidth.
  second.push_back(ex ? "また　あおう、" + testsupport::FullWidth("EX") + "の　道で。" : "また　会<あ>おう。");
  Page(b, 0, e, 2, second, 1);
  b.Command("FS", "0 0 0");
  b.Command("FD");
  b.Command("NP", "30");
  // MusicWord in StoryCheck.cpp reads this digit and letter as 0 * 10 + 97 + 3 = 100.
  b.Command("BP", "0a");
  b.Command("XR", "40.0");
  b.Command("ED");
  return b.Text();
}

// Writes one of two shapes: a three-page exchange with the boss before battle 8, or a single page
// spoken alone.
std::string TalkScript(const CastEntry& e, bool ex, int battle) {
  const Temper& t = TemperOf(e);
  StoryScriptBuilder b;
  b.Comment(e.name + (ex ? " (Ex)" : "") + ": the talk before battle " + Num(battle));
  b.Command("TS");
  b.Command("XW", "1 15");
  // The boss can't meet himself, so his own battle 8 takes the lone page below.
  const bool boss = battle == 8 && e.number != kBossCharacter;
  if (boss) {
    // Relies on the cast holding a kBossCharacter entry; without one the reply would be built from
    // a default CastEntry.
    CastEntry bossEntry;
    for (const CastEntry& c : FigureCast::Entries())
      if (c.number == kBossCharacter) bossEntry = c;
    b.Command("QS", "6");
    Page(b, 0, e, 0, t.talkBoss, 0);
    b.Command("QE");
    Page(b, 1, bossEntry, 0, t.bossReply, 1);
    b.Command("XY", "1 12");
    Page(b, 0, e, 1, t.talkBossAfter, -1);
  } else {
    Lines lines = t.talkMiddle;
    // The Ex run counts its battles in the first line and keeps the table's last line, so
    // talkMiddle must not be empty. The new list copies lines.back() before the assignment
    // replaces lines.
    if (ex) lines = {testsupport::FullWidth(std::to_string(battle)) + "ばんめの　あいて……", lines.back()};
    // The remainders keep the face in 0 to 2 and the voice in 0 to 1, the range of kStoryVoices.
    // Battle 4 gives face 1 and voice 0.
    Page(b, 0, e, battle % 3, lines, battle % 2);
  }
  b.Command("FD");
  b.Command("NP", "20");
  b.Command("BT");
  return b.Text();
}

std::string QuoteFile(const CastEntry& e, bool ex) {
  const Temper& t = TemperOf(e);
  std::vector<WinQuotePlan> q;
  // Opponent -1 ties these quotes to no particular character; k picks the picture, the voice and
  // the text alike.
  for (int k = 0; k < 3; ++k) q.push_back({-1, 0, k, QuoteVoiceName(e.number, k), t.quotes[k]});
  if (e.number != kBossCharacter) q.push_back({kBossCharacter, 1, 2, QuoteVoiceName(e.number, 0), t.bossQuote});
  // A word for another character of the same body.
  const int likeness = e.number == kBossCharacter ? e.fighter : e.number < 30 ? e.number + 6 : e.number - 6;
  // Below 30 the partner is six numbers up, from 30 on six down: 20 names 26 and 34 names 28. The
  // boss names the character whose number equals his fighter index.
  q.push_back({likeness, 0, 1, QuoteVoiceName(e.number, 1), "にせもの　には　まけない！"});
  if (ex) q.push_back({-1, 1, 0, QuoteVoiceName(e.number, 2), testsupport::FullWidth("EX") + "の　力、■見たか！"});
  return testsupport::WriteWinQuoteText(q);
}

// Passes the bytes on unchanged, so line breaks and encoding must already be final in the text.
bool Put(const FileSink& sink, const std::string& path, const std::string& text) {
  if (sink(path, std::vector<uint8_t>(text.begin(), text.end()))) return true;
  std::fprintf(stderr, "sample data: cannot write %s\n", path.c_str());
  return false;
}

std::vector<StaffLine> MakeStaffLines() {
  const char* credits[] = {"CIRCUIT VOLTAGE", "", "GAME DESIGN", "THE CREW", "", "FIGHTERS", "BRAKKA", "LIOREN",
                           "TESSA", "OMBRAC", "KUDRUN", "PIM", "VASKAR", "", "MUSIC AND SOUND", "THE SYNTHESISER",
                           "", "STAGES", "THE PAINTERS", "", "PROGRAM", "THE ENGINE ROOM", "", "TESTING",
                           "EVERY PLAYER", "", "THANK YOU FOR PLAYING"};
  std::vector<StaffLine> lines;
  // 512 / 32 gives 16 strips a page. Entry 20, PROGRAM, lands on page 20 / 16 = 1 at texV (20 %
  // 16) * 32 = 128.
  const int strip = 32, perPage = kStaffPageHeight / strip;
  int k = 0;
  for (const char* c : credits) {
    StaffLine l;
    l.page = k / perPage;
    l.texV = (k % perPage) * strip;
    l.texH = strip;
    // An empty credit still uses up a strip, since k advances for it as well, but moves the roll
    // on by 32 instead of 48.
    l.nextY = *c ? 48 : 32;
    l.text = c;
    lines.push_back(l);
    ++k;
  }
  return lines;
}

}  // namespace

const std::vector<int>& TalkBattles(bool ex) {
  // The plain runs talk before the fourth battle, the story event (sixth) and the boss.
  static const std::vector<int> plain = {4, 6, 8}, all = {1, 2, 3, 4, 5, 6, 7, 8};
  return ex ? all : plain;
}

std::string StartScriptPath(const std::string& name, bool ex) {
  return ".\\story\\battle\\" + name + (ex ? "Ex" : "") + "_start.txt";
}
std::string EndingScriptPath(const std::string& name, bool ex) {
  return ".\\story\\battle\\" + name + (ex ? "Ex" : "") + "_ending.txt";
}
std::string TalkScriptPath(const std::string& name, bool ex, int battle) {
  char buf[8];
  // Two digits with no underscore, unlike the other paths: battle 4 ends in 04.txt, or Ex04.txt in
  // the Ex run.
  std::snprintf(buf, sizeof buf, "%02d", battle);
  return ".\\story\\battle\\" + name + (ex ? "Ex" : "") + buf + ".txt";
}
std::string QuotePath(const std::string& name, bool ex) {
  return ".\\story\\battle\\" + name + (ex ? "Ex" : "") + "_win.txt";
}

const std::vector<StaffLine>& StaffRollLines() {
  static const std::vector<StaffLine> lines = MakeStaffLines();
  return lines;
}

std::string StaffRollText() {
  char buf[160];
  // [Data] has to come first, because ReadStaffRoll treats the first section as the header and the
  // later ones as strips.
  std::snprintf(buf, sizeof buf, "[Data]\r\nSpeed=%.1f\r\n\r\n", kStaffRollSpeed);
  std::string s = buf;
  int n = 0;
  for (const StaffLine& l : StaffRollLines()) {
    // The credit's words go in as a // line, which ReadStaffRoll skips. The longest block now
    // takes about 90 of the 160 bytes; a far longer credit would be cut, and the keys after it
    // lost.
    std::snprintf(buf, sizeof buf, "[Line%03d]\r\n// %s\r\nTPage=%d\r\nXShift=0\r\nTexV=%d\r\nTexH=%d\r\nNextYPos=%d\r\n\r\n",
                  n++, l.text.c_str(), l.page, l.texV, l.texH, l.nextY);
    s += buf;
  }
  return s;
}

// Stops at the first failure and returns false; files already handed to the sink are not taken
// back.
bool WriteStory(const FileSink& sink) {
  try {
    for (const CastEntry& e : FigureCast::Entries()) {
      // kExCharacter gets a second pass with ex = 1, which changes both the texts and the file
      // names; the others run once.
      for (int ex = 0; ex < (e.number == kExCharacter ? 2 : 1); ++ex) {
        if (!Put(sink, StartScriptPath(e.name, ex), StartScript(e, ex))) return false;
        if (!Put(sink, EndingScriptPath(e.name, ex), EndingScript(e, ex))) return false;
        for (int battle : TalkBattles(ex))
          if (!Put(sink, TalkScriptPath(e.name, ex, battle), TalkScript(e, ex, battle))) return false;
        if (!Put(sink, QuotePath(e.name, ex), QuoteFile(e, ex))) return false;
      }
    }
  } catch (const std::invalid_argument& err) {
    // An invalid_argument raised while a script is built ends the run as an ordinary failure
    // instead of leaving this function.
    std::fprintf(stderr, "sample data: %s\n", err.what());
    return false;
  }
  return Put(sink, ".\\grp\\ending\\staffroll.txt", StaffRollText());
}

}  // namespace sampledata::media
