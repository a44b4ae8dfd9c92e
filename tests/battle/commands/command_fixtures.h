#pragma once
// Frames of the command and stance tests: one long looping frame with the state
// bytes the cancel and stance rules read.
#include <cstdint>

#include "formats/kvt6_writer.h"

namespace commandtests {

inline testsupport::kvt6::Frame StateFrame(uint8_t stance, uint8_t free, uint8_t ascn = 0, uint8_t ascs = 0,
                                           uint32_t asf1 = 0) {
  testsupport::kvt6::Frame f;
  f.AFDL = 200;
  f.AFFL = 2;
  testsupport::kvt6::Status s;
  s.ASSS = stance;
  s.ASMV = free;
  s.ASCN = ascn;
  s.ASCS = ascs;
  s.ASF1 = asf1;
  f.status = s;
  return f;
}

}  // namespace commandtests
