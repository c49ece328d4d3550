/*
 * Binds each command name to its handler at compile time, with the steps that surround the call. A
 * row's `run` decodes the arguments into a tuple, stops at the first one that fails, applies the
 * gate, calls the handler and turns its result or error into a JSON reply; string arguments are
 * wiped afterwards. `row` takes the reply type from the handler's signature, while `row_as` has it
 * named because the handler returns JSON that is already encoded. The table is constant and holds
 * no state of its own: what changes between calls lives in the `AppState` handed to the handler.
 */
#include "api_names.hpp"
#include "command_row.hpp"
#include "commands/activity.hpp"
#include "commands/backup.hpp"
#include "commands/commands.hpp"
#include "commands/contact_dates.hpp"
#include "commands/edits.hpp"
#include "commands/graph.hpp"
#include "commands/graph_positions.hpp"
#include "commands/host_files.hpp"
#include "commands/import_records.hpp"
#include "commands/import_text.hpp"
#include "commands/pinyin.hpp"
#include "commands/preferences.hpp"
#include "commands/read_notice.hpp"
#include "commands/relation_page.hpp"
#include "commands/reminders.hpp"
#include "commands/search.hpp"

// The command table: one row per command (its name, gate, whether it changes
// records, who may send it, its arguments and reply), a direct call of its
// handler. The document's list of commands is written from it.
namespace kinloom {

namespace {

using api::Named;
using command_row::Arg;
using command_row::row;
using command_row::row_as;
using command_row::with_text;
using nlohmann::json;
// For commands that must answer before the vault is unlocked, such as setting the first password,
// unlocking, or starting over. Their handlers cannot count on an open vault. Reading the settings
// is open as well, while saving them is not.
constexpr Gate kOpen = Gate::Open;
// With this gate a locked vault gets an error reply and the handler is not called. The check comes
// after decoding, so a request with a bad argument is told about the argument even while the vault
// is locked.
constexpr Gate kUnlocked = Gate::Unlocked;
// Describes what a command does to the records, not whether it has any effect at all: the backup
// upload steps carry this mark although they take in data, and restoring from that upload is
// marked as a write.
constexpr Access kRead = Access::Read;
constexpr Access kWrite = Access::Write;
// Must be given explicitly as the fourth value of a row's spec; a row that leaves it out gets
// `Reach::Anywhere`. A new command that takes a file path from the request needs it, to keep to
// the rule that the window never sends one.
constexpr Reach kRunnerOnly = Reach::RunnerOnly;
using Id = Arg<"id", std::string>;
using Password = Arg<"password", std::string>;
using ContactId = Arg<"contactId", std::string>;
using Days = Arg<"days", std::optional<std::int64_t>>;
using Path = Arg<"path", std::string>;
using Passphrase = Arg<"passphrase", std::string>;

// The `Arg` list must follow the order of the handler's parameters after `state`, because values
// are passed by position and the key serves only to find them in the request. Two arguments of the
// same type in the wrong order, such as "current" and "new" of `change_master_password`, would
// still compile. For `set_contact_cadence`, {"contactId": "a", "days": null} calls the handler
// with "a" and an empty optional; leaving out "days" does the same, but leaving out "contactId"
// gives an `invalid_args` reply. Keys and names are also what the described shape shows, so
// renaming one changes the interface.
constexpr CommandRow kCommands[] = {
    row<commands::check_has_master_password>({"check_has_master_password", kOpen, kRead}),
    row<commands::setup_master_password, Password>({"setup_master_password", kOpen, kWrite}),
    row<commands::unlock, Password>({"unlock", kOpen, kWrite}),
    row<commands::lock>({"lock", kOpen, kWrite}),
    row<commands::is_unlocked>({"is_unlocked", kOpen, kRead}),
    row<commands::create_contact, Arg<"req", CreateContactRequest>>({"create_contact", kUnlocked, kWrite}),
    row_as<std::vector<Contact>, commands::get_contacts>({"get_contacts", kUnlocked, kRead}),
    row<commands::update_contact, Arg<"req", UpdateContactRequest>>({"update_contact", kUnlocked, kWrite}),
    row<commands::delete_contact, Id>({"delete_contact", kUnlocked, kWrite}),
    row<commands::create_relation, Arg<"req", CreateRelationRequest>>({"create_relation", kUnlocked, kWrite}),
    row_as<std::vector<Relation>, commands::get_relations>({"get_relations", kUnlocked, kRead}),
    row<commands::delete_relation, Id>({"delete_relation", kUnlocked, kWrite}),
    row<commands::create_interaction, Arg<"req", CreateInteractionRequest>>({"create_interaction", kUnlocked, kWrite}),
    row_as<std::vector<Interaction>, commands::get_interactions, Arg<"contactId", std::optional<std::string>>>(
        {"get_interactions", kUnlocked, kRead}),
    row<commands::delete_interaction, Id>({"delete_interaction", kUnlocked, kWrite}),
    row<commands::get_dashboard>({"get_dashboard", kUnlocked, kRead}),
    row<commands::get_settings>({"get_settings", kOpen, kRead}),
    row<commands::save_settings, Arg<"settings", AppSettings>>({"save_settings", kUnlocked, kWrite}),
    row<commands::export_data>({"export_data", kUnlocked, kRead}),
    row<commands::wipe_all_data>({"wipe_all_data", kUnlocked, kWrite}),

    row_as<Named<"Record<string, string>">, commands::get_preferences>({"get_preferences", kUnlocked, kRead}),
    row<commands::set_preference, Arg<"key", std::string>, Arg<"value", std::optional<std::string>>>(
        {"set_preference", kUnlocked, kWrite}),
    row<commands::update_relation, Arg<"req", UpdateRelationRequest>>({"update_relation", kUnlocked, kWrite}),
    row<commands::update_interaction, Arg<"req", UpdateInteractionRequest>>({"update_interaction", kUnlocked, kWrite}),
    row<commands::change_master_password, Arg<"current", std::string>, Arg<"new", std::string>>(
        {"change_master_password", kUnlocked, kWrite}),
    row<commands::start_over>({"start_over", kOpen, kWrite}),
    row<commands::get_contact, Id>({"get_contact", kUnlocked, kRead}),
    row_as<Named<"SearchResults">, commands::search_all, Arg<"query", std::string>>({"search_all", kUnlocked, kRead}),
    row<commands::save_pinyin, Arg<"items", std::vector<db::PinyinEntry>>>({"save_pinyin", kUnlocked, kWrite}),
    row_as<std::vector<db::PinyinEntry>, commands::get_pinyin>({"get_pinyin", kUnlocked, kRead}),
    row<commands::save_contact_date, Arg<"req", SaveContactDateRequest>>({"save_contact_date", kUnlocked, kWrite}),
    row<commands::get_contact_dates, Arg<"contactId", std::optional<std::string>>>(
        {"get_contact_dates", kUnlocked, kRead}),
    row<commands::delete_contact_date, Id>({"delete_contact_date", kUnlocked, kWrite}),
    row<commands::set_contact_cadence, ContactId, Days>({"set_contact_cadence", kUnlocked, kWrite}),
    row<commands::set_tag_cadence, Arg<"tag", std::string>, Days>({"set_tag_cadence", kUnlocked, kWrite}),
    row<commands::get_tag_cadences>({"get_tag_cadences", kUnlocked, kRead}),
    row<commands::get_contact_cadence, ContactId>({"get_contact_cadence", kUnlocked, kRead}),
    row<commands::get_reminders, Arg<"today", std::optional<std::string>>>({"get_reminders", kUnlocked, kRead}),
    row_as<std::vector<Relation>, commands::get_contact_relations, ContactId>(
        {"get_contact_relations", kUnlocked, kRead}),
    row_as<Named<"ContactTimeline<Interaction>">, commands::get_contact_timeline, ContactId,
           Arg<"page", std::optional<std::int64_t>>>({"get_contact_timeline", kUnlocked, kRead}),
    row_as<Named<"GraphData">, commands::get_graph, Arg<"contactId", std::optional<std::string>>,
           Arg<"depth", std::optional<GraphDepth>>>({"get_graph", kUnlocked, kRead}),
    row_as<Named<"StoredGraphLayout">, commands::get_graph_positions>({"get_graph_positions", kUnlocked, kRead}),
    row<commands::save_graph_positions, Arg<"fingerprint", std::string>, Arg<"positions", std::vector<GraphPosition>>>(
        {"save_graph_positions", kUnlocked, kWrite}),
    row_as<Named<"Activity">, commands::get_activity, Arg<"today", std::optional<std::string>>>(
        {"get_activity", kUnlocked, kRead}),
    with_text<commands::import_records, read_import_args>(
        row<commands::import_records, Arg<"data", db::ImportBatch>, Arg<"dry_run", std::optional<bool>>>(
            {"import_records", kUnlocked, kWrite})),
    // Clears the core's once-only notice, no record.
    row_as<Named<"string | null">, commands::take_read_notice>({"take_read_notice", kUnlocked, kRead}),

    // The backups that name a file are the headless runner's; the window
    // uses the file commands below, which never take a path.
    row<commands::backup_store, Path, Passphrase>({"backup_store", kUnlocked, kRead, kRunnerOnly}),
    row<commands::restore_store, Path, Passphrase>({"restore_store", kUnlocked, kWrite, kRunnerOnly}),
    row<commands::inspect_backup, Path, Passphrase>({"inspect_backup", kUnlocked, kRead, kRunnerOnly}),
    row<commands::save_backup, Passphrase>({"save_backup", kUnlocked, kRead}),
    row<commands::upload_backup_begin>({"upload_backup_begin", kUnlocked, kRead}),
    row<commands::upload_backup_chunk, Arg<"data", std::string>>({"upload_backup_chunk", kUnlocked, kRead}),
    row<commands::upload_backup_discard>({"upload_backup_discard", kUnlocked, kRead}),
    row<commands::inspect_uploaded_backup, Passphrase>({"inspect_uploaded_backup", kUnlocked, kRead}),
    row<commands::restore_uploaded_backup, Passphrase>({"restore_uploaded_backup", kUnlocked, kWrite}),
    row<commands::get_data_folder>({"get_data_folder", kUnlocked, kRead}),
    row_as<Named<"RelationPage">, commands::get_relation_page, Arg<"page", std::optional<std::int64_t>>>(
        {"get_relation_page", kUnlocked, kRead}),
};

}  // namespace

// The span views an array with static storage, so it and the rows it refers to stay valid for the
// whole run. Rows come in the order written above, which is grouped by hand and not sorted by
// name, so a binary search on it would fail.
std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace kinloom
