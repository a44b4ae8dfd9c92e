// The page-usage map: which sprite-cut pages the frames of a set draw.
#include <vector>

#include "project_test_util.h"

namespace {

using namespace projecttest;

// Builds small character sets in memory, from patterns turned into data-file bytes and a six-page
// sprite-cut plan, and compares the map BuildPageUsage returns with the pages expected. Each table
// row hands its patterns to a fixture, which loads both halves of the set and copies the map into
// a vector, so one comparison covers its size and contents. Further tests take sets lacking a
// half, and the buffer type that carries the map, which the caller has to free.
w::Frame DrawFrame(int kind, int number) {
  w::Frame f;
  f.AFDL = 1;
  f.AFGP_kind = static_cast<int16_t>(kind);
  f.AFGP_number = static_cast<int16_t>(number);
  return f;
}

w::Pattern Pattern(int number, std::vector<w::Frame> frames, uint32_t flags = 0) {
  w::Pattern p;
  p.number = number;
  p.PFLG = flags;
  p.frames = std::move(frames);
  return p;
}

// A set of a data table (from a data file) and a sprite-cut set of six pages whose
// images lie on: 0 -> page 0; 1 -> pages 1 and 2; 2 -> page 3; 3 -> page 4;
// 4 -> page 5; 5 -> pages 0 and 5.
struct Fixture {
  // Both byte vectors end with this constructor, so the map is built later from a set whose source
  // bytes are gone.
  explicit Fixture(const std::vector<w::Pattern>& patterns) {
    std::vector<uint8_t> data = DataFileBytes(patterns);
    set.data = NewKvt6Data();
    EXPECT_EQ(LoadKvt6DataBuffer(data.data(), data.size(), set.data), 1);
    std::vector<uint8_t> sprites =
        testsupport::WriteTarnelFile(SpritePlan(6, {{0}, {1, 2}, {3}, {4}, {5}, {0, 5}}));
    set.sprites = ParseTarnelImageSet(sprites.data(), sprites.size(), 1);
    EXPECT_NE(set.sprites, nullptr);
  }
  // Frees the buffer before returning, so a case only handles the copy. A null map is reported and
  // gives an empty vector, which also differs from the six entries each row expects.
  std::vector<int> Map() {
    SizedBuffer* map = BuildPageUsage(&set);
    std::vector<int> out;
    EXPECT_NE(map, nullptr);
    if (!map) return out;
    for (int i = 0; i < map->size; ++i) out.push_back(map->bytes[i]);
    FreeSizedBuffer(map);
    return out;
  }
  Set set;
};

TEST(PageUsage, PagesOfTheImagesFramesDraw) {
  NoLeaks leaks;
  struct Case {
    const char* what;
    std::vector<w::Pattern> patterns;
    std::vector<int> map;
  };
  // In the PFLG row, 0xFFFFFFFE sets every bit but bit 0, so pattern 2 still counts and its image
  // 3 marks page 4, while pattern 1 is skipped and page 3 stays 0.
  const Case cases[] = {
      {"no patterns", {}, {0, 0, 0, 0, 0, 0}},
      {"one image on one page", {Pattern(0, {DrawFrame(0, 0)})}, {1, 0, 0, 0, 0, 0}},
      {"an image over two pages", {Pattern(3, {DrawFrame(0, 1), DrawFrame(0, 1)})}, {0, 1, 1, 0, 0, 0}},
      {"frames of several patterns", {Pattern(0, {DrawFrame(0, 2)}), Pattern(999, {DrawFrame(0, 5)})},
       {1, 0, 0, 1, 0, 1}},
      {"PFLG bit 0 leaves a pattern out",
       {Pattern(0, {DrawFrame(0, 0)}), Pattern(1, {DrawFrame(0, 2)}, 1), Pattern(2, {DrawFrame(0, 3)}, 0xFFFFFFFEu)},
       {1, 0, 0, 0, 1, 0}},
      {"frames drawn through parts sets mark nothing", {Pattern(0, {DrawFrame(1, 0), DrawFrame(1, 1)})},
       {0, 0, 0, 0, 0, 0}},
      {"empty slots and numbers outside the slots mark nothing",
       {Pattern(0, {DrawFrame(0, 6), DrawFrame(0, 2999), DrawFrame(0, 3000), DrawFrame(0, -1), DrawFrame(0, 32767),
                    DrawFrame(0, 4)})},
       {0, 0, 0, 0, 0, 1}},
      {"every frame counts, not only the first", {Pattern(0, {DrawFrame(0, 0), DrawFrame(1, 3), DrawFrame(0, 2),
                                                              DrawFrame(0, 0), DrawFrame(0, 1)})},
       {1, 1, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.patterns);
    EXPECT_EQ(f.Map(), c.map);
  }
}

TEST(PageUsage, AMissingTableOrSetGivesAnEmptyMap) {
  NoLeaks leaks;
  Fixture f({Pattern(0, {DrawFrame(0, 0)})});
  // These partial sets borrow the fixture's pointers, which f.set goes on holding.
  CharacterDataSet noSprites{f.set.data, nullptr, nullptr};
  CharacterDataSet noData{nullptr, f.set.sprites, nullptr};
  const CharacterDataSet* sets[] = {&noSprites, &noData, nullptr};
  for (const CharacterDataSet* s : sets) {
    SizedBuffer* map = BuildPageUsage(s);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size, 0);
    EXPECT_EQ(map->bytes, nullptr);
    FreeSizedBuffer(map);
  }
}

TEST(PageUsage, SizedBuffers) {
  NoLeaks leaks;
  SizedBuffer* b = NewSizedBuffer(5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size, 5);
  EXPECT_EQ(std::vector<uint8_t>(b->bytes, b->bytes + 5), std::vector<uint8_t>(5, 0));
  FreeSizedBuffer(b);
  EXPECT_EQ(NewSizedBuffer(-1), nullptr);
  FreeSizedBuffer(nullptr);
}

}  // namespace
