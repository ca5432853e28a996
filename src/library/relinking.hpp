#pragma once
// Relinking: pointing records at files that were moved or renamed outside
// the app. No file on disk is touched.
#include <cstdint>
#include <expected>
#include <string>

#include "core/program_state.hpp"

namespace rk {

// Moves every record under the folder `old_path` to the same place under
// `new_path`, media and thumbnail paths alike, and the folder's own card
// image entry, in one transaction. Answers how many media paths changed.
std::expected<std::uint32_t, std::string> relink_folder(const std::string& old_path, const std::string& new_path,
                                                        ProgramState& state);

}  // namespace rk
