// The state dump's lines of what moves on a map besides the party's
// places: every NPC instance in use, the vehicle, each rank's height and
// speed, the mouse, the heroes' paths and the scripts' timers.
#pragma once

#include <string>

void add_npc_lines(std::string& text);
void add_vehicle_and_path_lines(std::string& text);
void add_timer_lines(std::string& text);
