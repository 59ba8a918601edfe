#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "MediaBuffer.h"
#include "MediaObject.h"

// Shared by the plug-in's tests: one chunk of audio through a media object, as the host
// passes it.
namespace spoolax_test {

// Hands `in` to the object as one input and returns the output it gives for it.
inline std::vector<uint8_t> ProcessThrough(component::IMediaObject& dmo,
                                           const std::vector<uint8_t>& in) {
  const auto length = static_cast<uint32_t>(in.size());
  auto input = component::MediaBuffer::Create(length);
  if (length) std::memcpy(input->Data(), in.data(), length);
  input->SetLength(length);
  EXPECT_EQ(dmo.ProcessInput(0, input.Get(), 0, 0, 0), component::S_OK);
  auto output = component::MediaBuffer::Create(length);
  component::DmoOutputDataBuffer buffer{output.Get()};
  uint32_t status = 7;
  EXPECT_EQ(dmo.ProcessOutput(0, 1, &buffer, &status), component::S_OK);
  EXPECT_EQ(status, 0u);
  return std::vector<uint8_t>(output->Data(), output->Data() + output->Length());
}

}  // namespace spoolax_test
