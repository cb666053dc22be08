// The state dump's lines of what moves on a map besides the party's
// places: every NPC instance in use, the vehicle, each rank's height and
// speed, the mouse, the heroes' paths and the scripts' timers; and what a
// save keeps that the other lines leave out: the leader's place in pixels,
// the party's heroes with their levels and stats, money, inventory, script
// strings, play time, the last save slot, the suspend bits and how many
// scripts are running.
#pragma once

#include <string>

void add_npc_lines(std::string& text);
void add_vehicle_and_path_lines(std::string& text);
void add_timer_lines(std::string& text);
void add_saved_lines(std::string& text);
