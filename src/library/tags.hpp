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

DbResult<std::vector<Tag>> get_tags(ProgramState& state);
DbResult<Tag> create_tag(const std::string& name, const std::string& category, ProgramState& state);
std::expected<void, std::string> rename_tag(const std::string& tag_id, const std::string& new_name,
                                            ProgramState& state);
DbResult<void> delete_tag(const std::string& tag_id, ProgramState& state);
// Answers the number of tags deleted.
DbResult<std::uint32_t> delete_category(const std::string& category, ProgramState& state);
// Answers the number of tags moved.
std::expected<std::uint32_t, std::string> rename_category(const std::string& old_category,
                                                          const std::string& new_category, ProgramState& state);
DbResult<void> add_tag_to_video(const std::string& video_id, const std::string& tag_id, ProgramState& state);
DbResult<void> remove_tag_from_video(const std::string& video_id, const std::string& tag_id, ProgramState& state);
DbResult<void> bulk_add_tag_to_videos(const std::string& tag_id, const std::vector<std::string>& video_ids,
                                      ProgramState& state);

}  // namespace rk
