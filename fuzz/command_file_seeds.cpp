// Writes generated command files into the folder given, each behind the byte the
// fuzz target reads first (the count of input bytes) and that many input bytes.
#include <string>

#include "formats/command_file_writer.h"
#include "support/test_env.h"

using namespace testsupport;

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  CommandFilePlan plan;
  plan.preamble = {"// moves"};
  plan.moves = {CommandMovePlan::Of(0, "A+D", "1", "0", 50), CommandMovePlan::Of(3, "236A", MoveFlagNumber(2, 0x41), MoveFlagNumber2(0x2000), 100),
                CommandMovePlan::Of(9, "2+B", "100", "1", 120), CommandMovePlan::Of(12, "-<>V^|C", "11", "0", 130)};
  plan.sections = {
      {"ThrowParam", {{"Ground", "3,4"}, {"Air", "0,7"}}, {}},
      {"ShieldCounter", {{"Ground", "300"}}, {}},
      {"Status", {{"AirJumpNum", "2"}, {"Guard", "0.5,0.75,1,1"}, {"CharaGravity_AddY", "160"}}, {}},
      {"ExComCheck", {{"Num", "1"}, {"000_CheckNum", "3"}, {"000_Type", "1"}, {"000_P0", "640"}}, {}},
  };
  std::string input = {4, 0x02, 0x03, 0x16, 0x06};  // 2, 3, 6+A, 6
  bool ok = WriteFile(dir + "/moves.txt", input + WriteCommandFileText(plan));
  return ok ? 0 : 1;
}
