#pragma once

#include "Guid.h"

// The DSP host tests' own plug-in (libtivel_testdsp.so): a media object that takes only
// 16-bit PCM (or, when told, only 32-bit float) and, per mode, scales the samples to one
// eighth or silences them. Its output comes in small pieces, so the host must call
// ProcessOutput again while it reports more.
inline constexpr component::Guid kClsidTestDsp =
    component::GuidLiteral("{5F0C6D43-7A1E-4C8B-9E52-3B8D1F6A2C07}");

enum TestDspMode : int { kTestDspEighth = 0, kTestDspSilence = 1 };

// What the plug-in was asked, counted across all its objects.
struct TestDspCounts {
  int created;
  int allocations;
  int frees;
  int flushes;
  int inputs;
  int outputs;
  int refusedTypes;
};

// Exported by the library, looked up by the tests with dlsym.
extern "C" {
using TestDspSetModeFn = void (*)(int mode);
using TestDspCountsFn = TestDspCounts (*)();
// Objects created afterwards take only 32-bit float (true) or only 16-bit PCM (false).
using TestDspTakeFloatFn = void (*)(bool takeFloat);
}
