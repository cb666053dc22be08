// General word 44: the bits a script sets to hold parts of the world still,
// one definition for every module that obeys them.
#pragma once

#include <cstdint>

#include "gamedata/session.h"

constexpr std::int32_t kSuspendWord = 44;

constexpr std::int32_t kSuspendNpcs = 0;
constexpr std::int32_t kSuspendPlayer = 1;
constexpr std::int32_t kSuspendObstruction = 2;
constexpr std::int32_t kSuspendHeroWalls = 3;
constexpr std::int32_t kSuspendNpcWalls = 4;
constexpr std::int32_t kSuspendCaterpillar = 5;
constexpr std::int32_t kSuspendRandomEnemies = 6;
constexpr std::int32_t kSuspendBoxAdvance = 7;
constexpr std::int32_t kSuspendOverlay = 8;
constexpr std::int32_t kSuspendMapMusic = 9;
constexpr std::int32_t kSuspendDoors = 10;
constexpr std::int32_t kSuspendTimers = 11;
constexpr std::int32_t kSuspendMenuButtons = 12;

inline bool world_suspended(std::int32_t bit) { return ((gen()[kSuspendWord] >> bit) & 1) != 0; }
