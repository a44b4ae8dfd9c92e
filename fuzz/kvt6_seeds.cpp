// Writes a few small character data files, both storage forms, as fuzz seeds into
// the folder named by the first argument.
#include <cstdio>
#include <string>
#include <vector>

// The fixture writer of the tests (no program of the system writes this format).
#include "formats/kvt6_writer.h"
#include "support/test_env.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) { return testsupport::WriteFile(path, bytes); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
    return 2;
  }
  namespace w = testsupport::kvt6;
  const std::string dir = argv[1];
  const w::File sample = w::SampleCharacter();
  const w::File small = w::LargeCharacter(3, 2);
  struct {
    const char* name;
    const w::File* file;
    w::Form form;
    w::WriteOptions options;
  } seeds[] = {
      {"sample-pooled", &sample, w::Form::Pooled, {}},
      {"sample-unpooled", &sample, w::Form::Unpooled, {}},
      {"sample-pooled-short", &sample, w::Form::Pooled, {.shortTags = true, .shareRepeats = true}},
      {"sample-unpooled-short", &sample, w::Form::Unpooled,
       {.shortTags = true, .shareRepeats = true, .ignoredTags = true, .titleAsPtt2 = true}},
      {"small-pooled", &small, w::Form::Pooled, {.shareRepeats = true, .statusCountZero = true}},
      {"small-unpooled", &small, w::Form::Unpooled, {.shareRepeats = true}},
  };
  for (const auto& s : seeds) {
    std::string path = dir + "/" + s.name + ".dat";
    if (!Save(path, w::WriteKvt6File(*s.file, s.form, s.options))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
