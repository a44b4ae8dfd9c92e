#include "arcade/ArcadeLink.h"

#include <cstdio>

#include "host/trace.h"

ArcadeContext* InitArcadeContext(ArcadeContext* context) {
  *context = ArcadeContext{};
  return context;
}
int ArcadeInit(ArcadeContext* context) { return 1; }
void ArcadeExit(ArcadeContext* context) {
  host::Trace("ArcadeExit");
  int next = context->testRequest ? 3 : 1;
  std::fprintf(stderr, "next-process %d\n", next);
  if (context->errorCode) std::fprintf(stderr, "ERROR %04d\n", context->errorCode);
}
void DestroyArcadeContext(ArcadeContext* context) { host::Trace("DestroyArcadeContext"); }
void ArcadePoll(ArcadeContext* context) {}
void ArcadeUpdate(ArcadeContext* context) {}
