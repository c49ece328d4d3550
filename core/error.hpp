#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kinloom {

// The one error type of the core. Its message text is what the user reads;
// its kind (`kind_name`) travels beside it so callers decide without reading
// the text; the diagnostic form is for fatal start-up messages.
class AppError {
public:
    enum class Kind {
        Crypto,
        Database,
        MasterPasswordNotSet,
        MasterPasswordWrong,
        AppLocked,
        NotFound,
        Invalid,
        StoreRefused,
        MasterKeyDamaged,
        Serialize,
        Io,
    };

    static AppError crypto(std::string description);
    // `code` is SQLite's extended result code, `description` its message.
    static AppError database(int code, std::string description);
    static AppError master_password_not_set();
    static AppError master_password_wrong();
    static AppError app_locked();
    static AppError not_found(std::string what);
    // Input a command cannot take; `text` is the whole message, for the user.
    static AppError invalid(std::string text);
    // A store file the program will not open, with the whole reason as text.
    static AppError store_refused(std::string reason);
    // The vault row cannot be used whatever the password (a damaged or hostile verifier or salt).
    static AppError master_key_damaged();
    // The JSON library could not encode or decode a value.
    static AppError serialize(std::string description);
    // A file the program could not write or read; `text` is the whole message.
    static AppError io(std::string text);

    Kind kind() const { return kind_; }
    const std::string& payload() const { return payload_; }
    int code() const { return code_; }

    std::string message() const;
    // The kind in snake case, as error replies carry it: "app_locked",
    // "not_found", "database", "busy" (another copy holds the store), ...
    std::string_view kind_name() const;
    std::string diagnostic() const;

    friend bool operator==(const AppError&, const AppError&) = default;

private:
    AppError(Kind kind, std::string payload, int code = 0) : kind_(kind), payload_(std::move(payload)), code_(code) {}

    Kind kind_;
    std::string payload_;
    int code_;
};

template <class T>
using Result = std::expected<T, AppError>;

using Status = std::expected<void, AppError>;

}  // namespace kinloom
