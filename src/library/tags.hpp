#pragma once
// Tags, tag categories (the text a tag carries) and the links between tags
// and records.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

std::expected<std::vector<Tag>, std::string> get_tags(ProgramState& state);
std::expected<Tag, std::string> create_tag(const std::string& name, const std::string& category, ProgramState& state);
std::expected<void, std::string> rename_tag(const std::string& tag_id, const std::string& new_name,
                                            ProgramState& state);
std::expected<void, std::string> delete_tag(const std::string& tag_id, ProgramState& state);
// Answers the number of tags deleted.
std::expected<std::uint32_t, std::string> delete_category(const std::string& category, ProgramState& state);
// Answers the number of tags moved.
std::expected<std::uint32_t, std::string> rename_category(const std::string& old_category,
                                                          const std::string& new_category, ProgramState& state);
std::expected<void, std::string> add_tag_to_video(const std::string& video_id, const std::string& tag_id,
                                                  ProgramState& state);
std::expected<void, std::string> remove_tag_from_video(const std::string& video_id, const std::string& tag_id,
                                                       ProgramState& state);
std::expected<void, std::string> bulk_add_tag_to_videos(const std::string& tag_id,
                                                        const std::vector<std::string>& video_ids,
                                                        ProgramState& state);

}  // namespace rk
