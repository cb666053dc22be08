#pragma once

// Feedback to the game's author: a message with a save and the debug logs
// attached. This platform has no mail service, so the request ends in the
// debug log.

#include <cstdint>
#include <string>

// slot below 0 attaches no save; prefix is the save file's bare name part
// (a path is refused as an engine bug). An empty subject or body gets the
// default text. Control characters are logged as \xNN.
void EMAIL_SAVE_TO_DEVELOPER(std::int32_t slot, const std::string& prefix, const std::string& subject,
                             const std::string& body);
