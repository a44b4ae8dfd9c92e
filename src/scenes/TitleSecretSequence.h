#pragma once
// The title's hidden input sequence: 17 steps and the end value. A step is
// (menu direction << 16) | pressed-button mask: one numpad direction (2, 4, 6, 8)
// with no button, or one of buttons A to E (1, 2, 4, 8, 16) with no direction.
#include <cstdint>

constexpr int32_t kSecretEnd = 255;
constexpr int32_t kSecretSteps = 17;

constexpr int32_t SecretDirection(int digit) { return digit << 16; }
constexpr int32_t kSecretA = 1, kSecretB = 2, kSecretC = 4, kSecretD = 8, kSecretE = 16;

constexpr int32_t TitleSecretSequence[kSecretSteps + 1] = {
    SecretDirection(6), SecretDirection(2), SecretDirection(4), kSecretC,           kSecretA,
    SecretDirection(8), SecretDirection(8), kSecretE,           SecretDirection(2), kSecretB,
    SecretDirection(6), kSecretD,           kSecretD,           SecretDirection(4), kSecretA,
    SecretDirection(2), kSecretC,           kSecretEnd,
};
