/*
 * Builds the core's errors and renders each in three forms: text for the user, a short kind name
 * for callers to branch on, and a diagnostic with the payload quoted. The factories fix the kind
 * and what the payload holds, and the three renderers switch on that kind. A new Kind therefore
 * needs a case in each of them, or it falls through to the return after the switch.
 */
#include "error.hpp"

#include "json_writer.hpp"

namespace kinloom {

AppError AppError::crypto(std::string description) { return {Kind::Crypto, std::move(description)}; }

// The one factory that passes a code; for the other kinds code_ stays 0. kind_name needs the
// extended code here, because a primary code alone cannot single out a foreign key failure.
AppError AppError::database(int code, std::string description) {
    return {Kind::Database, std::move(description), code};
}

AppError AppError::invalid(std::string text) { return {Kind::Invalid, std::move(text)}; }

AppError AppError::master_password_not_set() { return {Kind::MasterPasswordNotSet, {}}; }

AppError AppError::master_password_wrong() { return {Kind::MasterPasswordWrong, {}}; }

AppError AppError::app_locked() { return {Kind::AppLocked, {}}; }

AppError AppError::not_found(std::string what) { return {Kind::NotFound, std::move(what)}; }

AppError AppError::store_refused(std::string reason) { return {Kind::StoreRefused, std::move(reason)}; }

AppError AppError::master_key_damaged() { return {Kind::MasterKeyDamaged, {}}; }

AppError AppError::serialize(std::string description) { return {Kind::Serialize, std::move(description)}; }

AppError AppError::io(std::string text) { return {Kind::Io, std::move(text)}; }

// Invalid, StoreRefused and Io carry their whole message as payload, so it is returned without a
// prefix. Kinds built with an empty payload have fixed text.
std::string AppError::message() const {
    switch (kind_) {
        case Kind::Crypto: return "加密错误: " + payload_;
        case Kind::Database: return "数据库错误: " + payload_;
        case Kind::Invalid: return payload_;
        case Kind::MasterPasswordNotSet: return "主密码未设置";
        case Kind::MasterPasswordWrong: return "主密码错误";
        case Kind::AppLocked: return "应用已锁定";
        case Kind::NotFound: return "未找到记录: " + payload_;
        case Kind::StoreRefused: return payload_;
        case Kind::MasterKeyDamaged: return "主密码记录已损坏";
        case Kind::Serialize: return "序列化错误: " + payload_;
        case Kind::Io: return payload_;
    }
    return {};
}

std::string_view AppError::kind_name() const {
    // SQLite's primary result codes for a store held by another connection,
    // and the extended code of a row naming a contact that is not there.
    constexpr int kSqliteBusy = 5;
    constexpr int kSqliteLocked = 6;
    constexpr int kSqliteForeignKey = 787;
    switch (kind_) {
        case Kind::Crypto: return "crypto";
        case Kind::Database: {
            // The low byte of an extended code is the primary one, so variants of busy are caught
            // too: 261 & 0xff is 5, which gives "busy".
            const int primary = code_ & 0xff;
            if (primary == kSqliteBusy || primary == kSqliteLocked) return "busy";
            // Compared whole, not by its low byte: 787 & 0xff is 19, the primary code that all
            // constraint failures share. A unique violation, 2067, has the same low byte and must
            // stay "database".
            return code_ == kSqliteForeignKey ? "foreign_key" : "database";
        }
        // Arguments the decoder or the command itself refused.
        case Kind::Invalid: return "invalid_args";
        case Kind::MasterPasswordNotSet: return "master_password_not_set";
        case Kind::MasterPasswordWrong: return "master_password_wrong";
        case Kind::AppLocked: return "app_locked";
        case Kind::NotFound: return "not_found";
        case Kind::StoreRefused: return "store_refused";
        case Kind::MasterKeyDamaged: return "vault_damaged";
        case Kind::Serialize: return "serialize";
        case Kind::Io: return "io";
    }
    return "database";
}

// The payload is written as a JSON string, so quotes and line breaks inside it are escaped and the
// result stays on one line. database(5, "database is locked") gives Database(SqliteError { code:
// 5, message: "database is locked" }), while its kind_name is "busy".
std::string AppError::diagnostic() const {
    std::string quoted;
    json_out::append_string(quoted, payload_);
    switch (kind_) {
        case Kind::Crypto: return "Crypto(" + quoted + ")";
        case Kind::Database:
            return "Database(SqliteError { code: " + std::to_string(code_) + ", message: " + quoted + " })";
        case Kind::Invalid: return "Invalid(" + quoted + ")";
        case Kind::MasterPasswordNotSet: return "MasterPasswordNotSet";
        case Kind::MasterPasswordWrong: return "MasterPasswordWrong";
        case Kind::AppLocked: return "AppLocked";
        case Kind::NotFound: return "NotFound(" + quoted + ")";
        // Shown as is after "数据库初始化失败: ".
        case Kind::StoreRefused: return payload_;
        case Kind::MasterKeyDamaged: return "MasterKeyDamaged";
        case Kind::Serialize: return "Serialize(" + quoted + ")";
        case Kind::Io: return "Io(" + quoted + ")";
    }
    return {};
}

}  // namespace kinloom
