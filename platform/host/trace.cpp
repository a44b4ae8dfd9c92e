#include "host/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host {
void Trace(const char* event) {
  // Read at each line, so a program (or a test) that sets the variable later is traced.
  const char* path = std::getenv("CVOS_TRACE_FILE");
  if (!path || !*path) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", event);
    std::fclose(f);
  }
}
}  // namespace host
