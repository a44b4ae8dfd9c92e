#pragma once
// Result codes of the layers that report an HRESULT-style word.
#include <cstdint>

namespace host {
using Result = int32_t;
constexpr Result kResultOk = 0;
constexpr Result kResultFalse = 1;
constexpr Result kResultFail = static_cast<Result>(0x80004005u);
constexpr Result kResultOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kResultInvalidArg = static_cast<Result>(0x80070057u);
inline bool Succeeded(Result r) { return r >= 0; }
inline bool Failed(Result r) { return r < 0; }
}  // namespace host
