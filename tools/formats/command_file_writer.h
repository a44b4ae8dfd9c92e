#pragma once
// Writes a fighter's command file ("_c.txt"): the move list (nine blank-separated
// fields a line) up to "END", then ini sections (ThrowParam, ShieldCounter,
// Status, ExComCheck).
#include <cstdint>
#include <string>
#include <vector>

#include "formats/battle_tables_writer.h"

namespace testsupport {

struct CommandMovePlan {
  int number = 0;
  std::string command;  // "236A"
  std::string flags1 = "1";  // decimal, as written (see MoveFlagNumber)
  std::string flags2 = "0";
  int pattern = 0;
  int meterCost = 0;
  int partnerMode = 0;
  int useLimit = 0;
  int airLimit = 0;
  std::string comment;  // written as "// comment" above the line when not empty

  static CommandMovePlan Of(int number, const std::string& command, const std::string& flags1,
                            const std::string& flags2, int pattern) {
    CommandMovePlan m;
    m.number = number;
    m.command = command;
    m.flags1 = flags1;
    m.flags2 = flags2;
    m.pattern = pattern;
    return m;
  }
};

struct CommandFilePlan {
  std::vector<std::string> preamble;  // lines before the move list
  std::vector<CommandMovePlan> moves;
  std::vector<IniSectionPlan> sections;  // after the END line
  std::string lineEnd = "\r\n";
};

// The first flag number of a move line: `cancelClass` as the eighth digit and a
// digit 1 for each of the bits 0x1 to 0x40.
std::string MoveFlagNumber(unsigned cancelClass, uint32_t bits);
// The second flag number: a digit 1 for each of the bits 0x100 to 0x4000 (0x2000
// is the class-2 cancel digit).
std::string MoveFlagNumber2(uint32_t bits);

std::string WriteCommandFileText(const CommandFilePlan& plan);

}  // namespace testsupport
