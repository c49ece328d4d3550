#pragma once

#include "../app_state.hpp"
#include "../json_writer.hpp"

namespace kinloom::commands {

// Told once after the unlock that encrypted a store from before encryption,
// ahead of any other notice.
inline constexpr const char* kStoreEncryptedNotice = "笔记本已加密保存";

// "有 N 条记录含有无法读取的字符，已用 � 代替" the first time the notebook is
// found to hold N such records (null otherwise), so the user is told once.
Result<json_out::Encoded> take_read_notice(AppState& state);

}  // namespace kinloom::commands
