#pragma once

// The companions' JSON: one line of a value, as their documents hold each
// entry.

#include <nlohmann/json.hpp>
#include <string>

// The compact text of `value`. A name or path need not be UTF-8: its bad
// bytes become U+FFFD, not a failure.
std::string JsonText(const nlohmann::ordered_json& value);
