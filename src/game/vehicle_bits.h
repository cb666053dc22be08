// The vehicle definition's words the world reads, and the bits of its bits
// word (word 9), one definition for every module that rides.
#pragma once

#include <cstdint>

#include "game/game_state.h"

constexpr std::int32_t kVehicleWords = 40;
constexpr std::int32_t kVehicleSpeedWord = 8;
constexpr std::int32_t kVehicleBitsWord = 9;
constexpr std::int32_t kVehicleRandomBattlesWord = 11;
constexpr std::int32_t kVehicleUseButtonWord = 12;
constexpr std::int32_t kVehicleMenuButtonWord = 13;
constexpr std::int32_t kVehicleRidingTagWord = 14;
constexpr std::int32_t kVehicleOnMountWord = 15;
constexpr std::int32_t kVehicleOnDismountWord = 16;
constexpr std::int32_t kVehicleOverrideWallsWord = 17;
constexpr std::int32_t kVehicleBlockedByWord = 18;
constexpr std::int32_t kVehicleMountFromWord = 19;
constexpr std::int32_t kVehicleDismountToWord = 20;
constexpr std::int32_t kVehicleElevationWord = 21;

// Bits of the bits word.
constexpr std::int32_t kVehiclePassWallsBit = 0;
constexpr std::int32_t kVehicleStepOnBit = 2;
constexpr std::int32_t kVehicleDoorsBit = 3;
constexpr std::int32_t kVehicleShowLeaderBit = 4;
constexpr std::int32_t kVehicleShowPartyBit = 5;
constexpr std::int32_t kVehicleDismountAheadBit = 6;
constexpr std::int32_t kVehicleDismountOverWallsBit = 7;
constexpr std::int32_t kVehicleNoShadowBit = 8;
constexpr std::int32_t kVehicleHarmImmuneBit = 9;

// The bit of the current vehicle's definition, whether or not one is ridden.
inline bool vehicle_bit(std::int32_t bit) {
  return ((vehicle_state().definition[kVehicleBitsWord] >> bit) & 1) != 0;
}
