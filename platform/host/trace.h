#pragma once
// A line-per-event trace of the program's milestones (start-up and teardown
// steps), written to the file named by $CVOS_TRACE_FILE when it is set, so
// end-to-end tests can check their order. Costs nothing when unset.
namespace host {
void Trace(const char* event);
}
