// The pictures of every character of the cast: portraits, swatches, names, VS,
// HUD faces, cut-ins, route map, ranking, win, story and command-list pictures,
// and the select screen's icon and name-plate sheets.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "screens/Catalogue.h"
#include "screens/SheetKit.h"

namespace sampledata::screens {

namespace {
using namespace kit;

// Most RANDOM paths are formatted from this number, but the command picture in RandomPictures
// spells its 99 out in the path, so a change here must be made there too.
constexpr int kRandom = 99;

// The base of all figure elements in this file: Crop and Silhouette start from it and then set
// their own fields. Whatever is not passed keeps the FigureShot defaults, so a plain shot is
// fitted, unmirrored and untinted.
Element Shot(Box b, int fighter, FigurePose pose, int palette = 0, float phase = 0.0f) {
  Element e;
  e.box = b;
  e.ink = Ink::Figure;
  e.shot.fighter = fighter;
  e.shot.pose = pose;
  e.shot.palette = palette;
  e.shot.phase = phase;
  return e;
}

// The portrait cut to fill the box, the row at `focus` of its height in the middle.
Element Crop(Box b, int fighter, float focus) {
  // With the portrait rendered 512 high, a focus of 0.4 puts source row 205 or so at the box's
  // middle. A smaller focus moves the cut up the figure.
  Element e = Shot(b, fighter, FigurePose::Portrait);
  e.shot.crop = true;
  e.shot.cropFocus = focus;
  return e;
}

// The colour goes into the element and not into the shot's tint: a tint multiplies the figure's
// own colours, while a silhouette replaces them.
Element Silhouette(Box b, int fighter, FigurePose pose, Rgba colour) {
  Element e = Shot(b, fighter, pose);
  e.shot.silhouette = true;
  e.colour = colour;
  return e;
}

Element NamePlate(Box b, const std::string& name, Rgba colour = kWhite) { return TextAt(b, Upper(name), colour); }

// Move lines of a fighter's style row, in the command pictures.
std::vector<std::string> CommandLines(const CastEntry& c, int row) {
  // Each row is one style's four moves, and callers index the result 0 to 3, so a row must stay
  // four long. The row is (fighter + style) modulo 6: fighter 4 gets rows 4, 5, 0 and 1 for styles
  // 0 to 3. The fighter index must not be negative, or the modulo would give a negative row.
  static const char* moves[6][4] = {
      {"236 + A  RISING ARC", "623 + B  SKY SPLITTER", "214 + C  STEEL RUSH", "236236 + D  OVERDRIVE"},
      {"236 + A  EMBER SHOT", "421 + B  FLARE STEP", "623 + C  HEAT LANCE", "214214 + D  SOLAR CROWN"},
      {"214 + A  TIDE SWEEP", "236 + B  CURRENT KICK", "41236 + C  UNDERTOW", "236236 + D  MAELSTROM"},
      {"623 + A  IRON CLIMB", "236 + B  ANVIL DROP", "214 + C  BULWARK", "632146 + D  EARTHBREAKER"},
      {"236 + A  SHADE DART", "214 + B  VEIL SLIP", "623 + C  NIGHT HOOK", "214214 + D  ECLIPSE"},
      {"236 + A  GALE PALM", "623 + B  CYCLONE", "214 + C  ZEPHYR STEP", "236236 + D  TEMPEST"}};
  std::vector<std::string> out;
  for (int k = 0; k < 4; ++k) out.push_back(moves[(c.fighter + row) % 6][k]);
  return out;
}

// The character number goes only into file paths, while the fighter index chooses the figure
// drawn. The two are separate values of the cast entry and must not be swapped. Pictures are
// appended to the caller's list, and the VS name pictures are added by CharacterPictureCatalogue
// instead.
void PerCharacter(const CastEntry& c, std::vector<PictureEntry>* out) {
  const int n = c.number, f = c.fighter;
  const std::string name = Upper(c.name);
  out->push_back(One(Entry(Fmt(".\\grp\\c_sel_OS\\Chara\\csel_c%02d", n), 512, 512), Shot({0, 0, 512, 512}, f, FigurePose::Portrait)));
  {
    // Swatches: 8 a row of 32 x 16 cells (a 28 x 10 window inside each is shown).
    PictureEntry e = Entry(Fmt(".\\grp\\c_sel_OS\\Palette\\color_c%02d", n), 256, 80);
    // 36 palettes at 8 a row need five rows, which is the sheet's height of 80. Palette 35 lands
    // in column 3 of row 4, at x 96, y 64.
    for (int p = 0; p < 36; ++p) {
      Element s = InkAt({(p % 8) * 32, (p / 8) * 16, 32, 16}, Ink::Swatch);
      s.shot.fighter = f;
      s.shot.palette = p;
      e.elements.push_back(s);
    }
    out->push_back(e);
    // The VS panel's strips: 128 x 8, 32 to a column.
    PictureEntry v = Entry(Fmt(".\\grp\\vsdemo_OS\\vs_color\\vs_chcolor%02d", n), 256, 256);
    // 32 strips of 8 pixels fill the 256 high first column, so palettes 32 to 35 go on at the top
    // of the second: palette 33 is at x 128, y 8.
    for (int p = 0; p < 36; ++p) {
      Element s = InkAt({(p / 32) * 128, (p % 32) * 8, 128, 8}, Ink::Swatch);
      s.shot.fighter = f;
      s.shot.palette = p;
      v.elements.push_back(s);
    }
    out->push_back(v);
  }
  out->push_back(One(Entry(Fmt(".\\grp\\vsdemo_OS\\vs_flash\\vs_fl%02d", n), 512, 512), Silhouette({0, 0, 512, 512}, f, FigurePose::Portrait, kWhite)));
  for (int style = 0; style < 4; ++style) {
    PictureEntry e = Entry(Fmt(".\\grp\\vsdemo_OS\\vs_command\\vs_com%02d_%01d", n, style), 512, 80);
    std::vector<std::string> lines = CommandLines(c, style);
    // The four 20 pixel lines fill the height of 80. The fourth, the longest input in each row of
    // the move table, is set apart in gold.
    for (int k = 0; k < 4; ++k) e.elements.push_back(TextAt({8, 20 * k, 400, 20}, lines[static_cast<size_t>(k)], k == 3 ? kGold : kWhite));
    out->push_back(e);
  }
  out->push_back(One(Entry(Fmt(".\\grp\\vsdemo_OS\\vs_cut\\vs_cut%02d", n), 256, 512), Shot({0, 0, 256, 512}, f, FigurePose::Attack, 0, 0.5f)));
  // One file for each palette, over the same 0 to 35 as the swatch sheets above, so a palette's
  // colours and its face agree.
  for (int p = 0; p < 36; ++p) {
    // The HUD face: head and shoulders on the left of a fading plate.
    PictureEntry e = Entry(Fmt(".\\Grp\\Gauge_OS\\Face\\face%02d_%02d", n, p), 256, 96);
    // The plate belongs in the backdrop because element boxes are the rectangles the screens
    // sample, and only the face has one here. The backdrop is also drawn first, which keeps the
    // plate behind the head.
    e.backdrop.push_back(InkAt({0, 4, 160, 88}, Ink::Gradient, {30, 40, 80, 200}, {10, 14, 30, 120}));
    e.elements.push_back(Shot({4, 0, 96, 96}, f, FigurePose::Portrait, p));
    out->push_back(e);
  }
  {
    // The position in this array becomes the last two digits of the file name, so character 7 in
    // the Throw pose is cut_0702. Reordering the poses changes which picture each file holds.
    const FigurePose poses[5] = {FigurePose::Attack, FigurePose::Cast, FigurePose::Throw, FigurePose::Win, FigurePose::Low};
    for (int i = 0; i < 5; ++i) {
      PictureEntry e = Entry(Fmt(".\\Grp\\cut\\cut_%02d%02d", n, i), 512, 512);
      e.backdrop.push_back(InkAt({0, 176, 512, 160}, Ink::Streak, {255, 255, 255, 120}));
      e.elements.push_back(Shot({128, 0, 256, 512}, f, poses[i], 0, 0.5f));
      out->push_back(e);
    }
  }
  out->push_back(One(Entry(Fmt(".\\grp\\RoundCall_OS\\Ko\\ko_name\\ko_name%02d", n), 256, 24), NamePlate({0, 0, 256, 24}, name, kGold)));
  {
    const std::string dir = ".\\grp\\nextstage_OS\\";
    out->push_back(One(Entry(dir + Fmt("Chara_s\\map_cs%02d", n), 512, 512), Shot({128, 0, 256, 512}, f, FigurePose::Stand)));
    for (int plate = 0; plate < 2; ++plate) {
      // The plate index comes before the character number in this path, unlike the cut-in and win
      // paths: plate 1 of character 7 is map_pn0107. Plate 0 carries the character's name, plate 1
      // the name of the fighter whose style it uses.
      out->push_back(One(Entry(dir + Fmt("p_name\\map_pn%02d%02d", plate, n), 256, 32), plate == 0 ? NamePlate({0, 0, 256, 32}, name)
                                      : TextAt({0, 4, 256, 24}, Upper(FigureCast::FighterName(f)) + " STYLE", kSky)));
    }
    out->push_back(One(Entry(dir + Fmt("c_name\\map_cn%02d", n), 256, 32), NamePlate({0, 0, 256, 32}, name)));
    out->push_back(One(Entry(dir + Fmt("face\\map_c%02d", n), 256, 128), Crop({0, 0, 256, 128}, f, 0.4f)));
  }
  {
    const std::string dir = ".\\grp\\ranking_OS\\";
    out->push_back(One(Entry(dir + Fmt("rank_chara\\rank_ch00%02d", n), 512, 512), Shot({0, 0, 512, 512}, f, FigurePose::Portrait)));
    // Alpha-only mask: its blue byte is the alpha punched out of the portrait and its
    // noise, so it is white around the figure and black on it.
    PictureEntry mask = Entry(dir + Fmt("noise_mask\\rank_noise_m%02d", n), 512, 512, FileForm::PngOpaque);
    mask.backdrop.push_back(InkAt({0, 0, 512, 512}, Ink::Fill, kWhite));
    // Drawn over the white backdrop, the black figure leaves white only around itself. It uses the
    // same box and pose as the rank_ch00 portrait, so the mask lines up with it; change both
    // together.
    mask.elements.push_back(Silhouette({0, 0, 512, 512}, f, FigurePose::Portrait, {0, 0, 0, 255}));
    out->push_back(mask);
    out->push_back(One(Entry(dir + Fmt("rank_chara\\rank_ch01%02d", n), 512, 32), Crop({0, 0, 512, 32}, f, 0.3f)));
  }
  {
    const std::string dir = ".\\grp\\win_os\\";
    const FigurePose poses[3] = {FigurePose::Win, FigurePose::Stand, FigurePose::Cast};
    for (int k = 0; k < 3; ++k) {
      out->push_back(One(Entry(dir + Fmt("win_chara\\win_chara_%02d%02d", n, k), 512, 512), Shot({128, 0, 256, 512}, f, poses[k], 0, 0.5f)));
      PictureEntry r = Entry(dir + Fmt("win_chara_red\\win_charaR_%02d%02d", n, k), 512, 512);
      // Same box, pose and phase as the plain win picture, so the two match pixel for pixel in
      // outline. The tint multiplies: a white pixel becomes 255, 70, 60.
      Element red = Shot({128, 0, 256, 512}, f, poses[k], 0, 0.5f);
      red.shot.tint = {255, 70, 60, 255};
      r.elements.push_back(red);
      out->push_back(r);
    }
    out->push_back(One(Entry(dir + Fmt("win_name\\win_name%02d", n), 256, 32), NamePlate({0, 0, 256, 32}, name)));
  }
  {
    PictureEntry e = Entry(Fmt(".\\story\\ac_face\\ac_face%02d_00.bmp", n), 192, 192, FileForm::BmpMasked);
    // The mask's name drops the "_00" of the picture's own name, so it is not the picture's path
    // with "_m" added and has to be given explicitly.
    e.maskPath = Fmt(".\\story\\ac_face\\ac_face%02d_m.bmp", n);
    e.elements.push_back(Shot({0, 0, 192, 192}, f, FigurePose::Portrait));
    out->push_back(e);
    // The first tint is white, which multiplies to no change, so st_face files ending in _00 show
    // the portrait in its own colours.
    const Rgba tints[3] = {{255, 255, 255, 255}, {255, 215, 190, 255}, {190, 210, 255, 255}};
    for (int k = 0; k < 3; ++k) {
      PictureEntry s = Entry(Fmt(".\\story\\st_face\\st_face%02d_%02d", n, k), 384, 384);
      Element face = Shot({0, 0, 384, 384}, f, FigurePose::Portrait);
      face.shot.tint = tints[k];
      s.elements.push_back(face);
      out->push_back(s);
    }
    PictureEntry plate = Entry(Fmt(".\\story\\st_name\\st_name00_%02d", n), 256, 32);
    plate.backdrop.push_back(InkAt({0, 0, 256, 32}, Ink::Gradient, {40, 60, 110, 220}, {10, 14, 30, 200}));
    plate.elements.push_back(NamePlate({8, 2, 240, 28}, name));
    out->push_back(plate);
  }
  {
    PictureEntry e = Entry(Fmt(".\\grp\\command\\com_cname\\com_cname%02d.bmp", n), 256, 32, FileForm::Bmp);
    // Unlike the story name plate above, both gradient colours are fully opaque, because a Bmp
    // entry has no mask to carry alpha.
    e.backdrop.push_back(InkAt({0, 0, 256, 32}, Ink::Gradient, {40, 60, 110, 255}, {10, 14, 30, 255}));
    e.elements.push_back(NamePlate({8, 2, 240, 28}, name));
    out->push_back(e);
  }
}

// The RANDOM choice (99): a question mark where a character would stand.
void RandomPictures(std::vector<PictureEntry>* out) {
  const Rgba q{200, 210, 240, 255};
  PictureEntry portrait = Entry(Fmt(".\\grp\\c_sel_OS\\Chara\\csel_c%02d", kRandom), 512, 512);
  portrait.backdrop.push_back(InkAt({96, 96, 320, 320}, Ink::Glow, {120, 160, 255, 90}));
  portrait.elements.push_back(TextAt({128, 64, 256, 384}, "?", q));
  out->push_back(portrait);
  out->push_back(One(Entry(Fmt(".\\grp\\vsdemo_OS\\vs_name00\\vs_name00_%02d", kRandom), 512, 48), TextAt({0, 0, 512, 48}, "? ? ?", q)));
  out->push_back(One(Entry(Fmt(".\\grp\\vsdemo_OS\\vs_name01\\vs_name01_%02d", kRandom), 256, 32), TextAt({0, 0, 256, 32}, "? ? ?", q)));
  PictureEntry com = Entry(".\\grp\\vsdemo_OS\\vs_command\\vs_com99_0", 512, 80);
  for (int k = 0; k < 4; ++k) com.elements.push_back(TextAt({8, 20 * k, 400, 20}, "? ? ?  ? ? ? ? ?", kGrey));
  out->push_back(com);
  out->push_back(One(Entry(Fmt(".\\grp\\nextstage_OS\\c_name\\map_cn%02d", kRandom), 256, 32), TextAt({0, 0, 256, 32}, "? ? ?", q)));
}

// Character number to icon cell and name-plate index.
int IconOf(int n) {
  // Numbers 0 to 15 map to themselves, and the rest are packed into cells 16 to 28 and 31 to 34,
  // for example 20 to 19 and 33 to 28. No two numbers share a cell, and none gets 29, which
  // SelectSheets draws as RANDOM. A number without an icon gives -1, and the caller skips it.
  if (n >= 0 && n <= 15) return n;
  switch (n) {
    case 16: return 33;
    case 22: return 20;
    case 23: return 21;
    case 25: return 23;
    case 28: return 22;
    case 34: return 31;
    case 35: return 32;
    case 51: return 34;
    default: break;
  }
  if (n >= 17 && n <= 20) return n - 1;
  if (n >= 29 && n <= 33) return n - 5;
  return -1;
}
int PlateOf(int n) {
  // Differs from IconOf from 16 on, so neither can stand in for the other: 25 is icon 23 but plate
  // 22. Plates can be shared here: 16 and 34 both give 29, and 51 gives 1. Results run from 0 to
  // 30, or -1 for no plate.
  if (n >= 0 && n <= 15) return n;
  switch (n) {
    case 16: return 29;
    case 22: return 20;
    case 23: return 21;
    case 25: return 22;
    case 28: return 23;
    case 51: return 1;
    default: break;
  }
  if (n >= 17 && n <= 20) return n - 1;
  if (n >= 29 && n <= 35) return n - 5;
  return -1;
}

void SelectSheets(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\c_sel_OS\\";
  {
    // Icons 48 x 64, ten to a row; the highlighted set four rows lower.
    PictureEntry e = Entry(dir + "csel_icon00", 480, 512);
    for (const CastEntry& c : FigureCast::Entries()) {
      int icon = IconOf(c.number);
      if (icon < 0) continue;
      // Icon 33 is column 3 of row 3, at x 144, y 192, and its highlighted twin is at y 448. Icons
      // must stay below 40, since a fifth row would run into the highlighted set.
      Box cell{(icon % 10) * 48, (icon / 10) * 64, 48, 64};
      Box lit{cell.x, cell.y + 256, 48, 64};
      e.backdrop.push_back(InkAt(cell, Ink::Panel, {20, 26, 50, 255}, kGrey));
      e.backdrop.push_back(InkAt(lit, Ink::Panel, {60, 80, 150, 255}, kGold));
      // Inset by 2 pixels on each side so that the panel's frame stays visible around the face.
      e.elements.push_back(Crop({cell.x + 2, cell.y + 2, 44, 60}, c.fighter, 0.4f));
      Element bright = Crop({lit.x + 2, lit.y + 2, 44, 60}, c.fighter, 0.4f);
      bright.shot.tint = {255, 255, 230, 255};
      e.elements.push_back(bright);
    }
    for (int row = 0; row < 2; ++row) {
      Box cell{9 * 48, 2 * 64 + 256 * row, 48, 64};  // icon 29: RANDOM
      e.backdrop.push_back(InkAt(cell, Ink::Panel, {20, 26, 50, 255}, row ? kGold : kGrey));
      e.elements.push_back(TextAt({cell.x + 8, cell.y + 8, 32, 48}, "?", row ? kGold : kWhite));
    }
    out->push_back(e);
  }
  for (int side = 0; side < 2; ++side) {
    const Rgba colour = side == 0 ? kSky : Rgba{255, 140, 130, 255};
    PictureEntry big = Entry(dir + Fmt("csel_name00_%01d", side), 336, 512);
    PictureEntry small = Entry(dir + Fmt("csel_name01_%01d", side), 336, 504);
    std::set<int> used;  // two numbers may share a plate (the boss shares 1): the first keeps it
    for (const CastEntry& c : FigureCast::Entries()) {
      // The -1 test comes first, so characters without a plate never enter the set. With a shared
      // plate, the order of the cast entries decides whose name is kept, on both sheets.
      int p = PlateOf(c.number);
      if (p < 0 || !used.insert(p).second) continue;
      // The two sheets break columns at different places, 16 rows of 32 here and 21 rows of 24
      // below. Plate 20 is therefore at x 168, y 128 on this sheet but at x 0, y 480 on the small
      // one.
      big.elements.push_back(NamePlate({(p / 16) * 168, (p % 16) * 32, 168, 32}, c.name, colour));
      small.elements.push_back(TextAt({(p / 21) * 168, (p % 21) * 24, 168, 24},
                                      Upper(FigureCast::FighterName(c.fighter)) + " STYLE", kGrey));
    }
    out->push_back(big);
    out->push_back(small);
  }
}

// The ranking's character number to plate index.
int RankingPlateOf(int n) {
  // A third numbering, with gaps closed for characters that have no ranking plate: 16, 19 and 51
  // give -1 here though PlateOf places them. No two numbers share a result, so RankingPlates needs
  // no check for repeats.
  if (n >= 0 && n <= 15) return n;
  switch (n) {
    case 17: return 16;
    case 18: return 17;
    case 20: return 18;
    case 22: return 19;
    case 23: return 20;
    case 25: return 21;
    default: break;
  }
  if (n >= 28 && n <= 35) return n - 6;
  return -1;
}

void RankingPlates(std::vector<PictureEntry>* out) {
  const std::string dir = ".\\grp\\ranking_OS\\";
  PictureEntry big = Entry(dir + "rank_name00", 512, 504);
  PictureEntry small = Entry(dir + "rank_name01", 368, 504);
  for (const CastEntry& c : FigureCast::Entries()) {
    const int p = RankingPlateOf(c.number);
    if (p < 0) continue;
    // Both sheets hold 21 rows to a column and differ only in column width. Plate 29, the highest,
    // is row 8 of the second column: x 256, y 192 here and x 184, y 192 on the small sheet.
    big.elements.push_back(NamePlate({(p / 21) * 256, (p % 21) * 24, 256, 24}, c.name, kGold));
    small.elements.push_back(NamePlate({(p / 21) * 184, (p % 21) * 24, 184, 24}, c.name));
  }
  out->push_back(big);
  out->push_back(small);
}
}  // namespace

std::vector<PictureEntry> CharacterPictureCatalogue() {
  std::vector<PictureEntry> out;
  for (const CastEntry& c : FigureCast::Entries()) {
    PerCharacter(c, &out);
    PictureEntry big = Entry(Fmt(".\\grp\\vsdemo_OS\\vs_name00\\vs_name00_%02d", c.number), 512, 48);
    big.elements.push_back(NamePlate({0, 0, 512, 48}, c.name));
    out.push_back(big);
    PictureEntry panel = Entry(Fmt(".\\grp\\vsdemo_OS\\vs_name01\\vs_name01_%02d", c.number), 256, 32);
    panel.elements.push_back(NamePlate({0, 0, 256, 32}, c.name));
    out.push_back(panel);
  }
  RandomPictures(&out);
  // The sheets walk the whole cast themselves, so they are built once after the loop and not per
  // character.
  SelectSheets(&out);
  RankingPlates(&out);
  return out;
}

}  // namespace sampledata::screens
