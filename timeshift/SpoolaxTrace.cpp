/*
 * Writes one prefixed line to standard error when the trace variable was set at the first call.
 */
#include "SpoolaxTrace.h"

#include <cstdio>
#include <cstdlib>

void SpoolaxTrace(const char* text) {
  static const bool enabled = std::getenv("TIVEL_SPOOLAX_TRACE") != nullptr;
  if (enabled) std::fprintf(stderr, "spoolax: %s\n", text);
}
