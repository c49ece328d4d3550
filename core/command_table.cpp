#include "command_row.hpp"
#include "commands/activity.hpp"
#include "commands/backup.hpp"
#include "commands/carddav.hpp"
#include "commands/commands.hpp"
#include "commands/contact_dates.hpp"
#include "commands/edits.hpp"
#include "commands/graph.hpp"
#include "commands/graph_positions.hpp"
#include "commands/import_records.hpp"
#include "commands/import_text.hpp"
#include "commands/pinyin.hpp"
#include "commands/preferences.hpp"
#include "commands/read_notice.hpp"
#include "commands/reminders.hpp"
#include "commands/search.hpp"

// The command table: one row per command, a direct call of its handler.
namespace kinloom {

namespace {

using command_row::Arg;
using command_row::run;
using command_row::run_text;
using nlohmann::json;
constexpr Gate kOpen = Gate::Open;
constexpr Gate kUnlocked = Gate::Unlocked;
using Id = Arg<"id", std::string>;
using Password = Arg<"password", std::string>;
using ContactId = Arg<"contactId", std::string>;
using Days = Arg<"days", std::optional<std::int64_t>>;
using Path = Arg<"path", std::string>;
using Passphrase = Arg<"passphrase", std::string>;

constexpr CommandRow kCommands[] = {
    {"check_has_master_password", kOpen, run<commands::check_has_master_password>},
    {"setup_master_password", kOpen, run<commands::setup_master_password, Password>},
    {"unlock", kOpen, run<commands::unlock, Password>},
    {"lock", kOpen, run<commands::lock>},
    {"is_unlocked", kOpen, run<commands::is_unlocked>},
    {"create_contact", kUnlocked, run<commands::create_contact, Arg<"req", CreateContactRequest>>},
    {"get_contacts", kUnlocked, run<commands::get_contacts>},
    {"update_contact", kUnlocked, run<commands::update_contact, Arg<"req", UpdateContactRequest>>},
    {"delete_contact", kUnlocked, run<commands::delete_contact, Id>},
    {"create_relation", kUnlocked, run<commands::create_relation, Arg<"req", CreateRelationRequest>>},
    {"get_relations", kUnlocked, run<commands::get_relations>},
    {"delete_relation", kUnlocked, run<commands::delete_relation, Id>},
    {"create_interaction", kUnlocked, run<commands::create_interaction, Arg<"req", CreateInteractionRequest>>},
    {"get_interactions", kUnlocked, run<commands::get_interactions, Arg<"contactId", std::optional<std::string>>>},
    {"delete_interaction", kUnlocked, run<commands::delete_interaction, Id>},
    {"get_dashboard", kUnlocked, run<commands::get_dashboard>},
    {"get_settings", kOpen, run<commands::get_settings>},
    {"save_settings", kUnlocked, run<commands::save_settings, Arg<"settings", AppSettings>>},
    {"export_data", kUnlocked, run<commands::export_data>},
    {"wipe_all_data", kUnlocked, run<commands::wipe_all_data>},

    {"get_preferences", kUnlocked, run<commands::get_preferences>},
    {"set_preference", kUnlocked,
     run<commands::set_preference, Arg<"key", std::string>, Arg<"value", std::optional<std::string>>>},
    {"update_relation", kUnlocked, run<commands::update_relation, Arg<"req", UpdateRelationRequest>>},
    {"update_interaction", kUnlocked, run<commands::update_interaction, Arg<"req", UpdateInteractionRequest>>},
    {"change_master_password", kUnlocked,
     run<commands::change_master_password, Arg<"current", std::string>, Arg<"new", std::string>>},
    {"start_over", kOpen, run<commands::start_over>},
    {"search_all", kUnlocked, run<commands::search_all, Arg<"query", std::string>>},
    {"save_pinyin", kUnlocked, run<commands::save_pinyin, Arg<"items", std::vector<db::PinyinEntry>>>},
    {"get_pinyin", kUnlocked, run<commands::get_pinyin>},
    {"save_contact_date", kUnlocked, run<commands::save_contact_date, Arg<"req", SaveContactDateRequest>>},
    {"get_contact_dates", kUnlocked, run<commands::get_contact_dates, Arg<"contactId", std::optional<std::string>>>},
    {"delete_contact_date", kUnlocked, run<commands::delete_contact_date, Id>},
    {"set_contact_cadence", kUnlocked, run<commands::set_contact_cadence, ContactId, Days>},
    {"set_tag_cadence", kUnlocked, run<commands::set_tag_cadence, Arg<"tag", std::string>, Days>},
    {"get_tag_cadences", kUnlocked, run<commands::get_tag_cadences>},
    {"get_contact_cadence", kUnlocked, run<commands::get_contact_cadence, ContactId>},
    {"get_reminders", kUnlocked, run<commands::get_reminders, Arg<"today", std::optional<std::string>>>},
    {"get_contact_relations", kUnlocked, run<commands::get_contact_relations, ContactId>},
    {"get_contact_timeline", kUnlocked,
     run<commands::get_contact_timeline, ContactId, Arg<"page", std::optional<std::int64_t>>>},
    {"get_graph", kUnlocked,
     run<commands::get_graph, Arg<"contactId", std::optional<std::string>>, Arg<"depth", std::optional<GraphDepth>>>},
    {"get_graph_positions", kUnlocked, run<commands::get_graph_positions>},
    {"save_graph_positions", kUnlocked,
     run<commands::save_graph_positions, Arg<"fingerprint", std::string>,
         Arg<"positions", std::vector<GraphPosition>>>},
    {"get_activity", kUnlocked, run<commands::get_activity, Arg<"today", std::optional<CalendarDay>>>},
    {"import_records", kUnlocked,
     run<commands::import_records, Arg<"data", db::ImportBatch>, Arg<"dry_run", std::optional<bool>>>,
     run_text<commands::import_records, read_import_args>},
    {"take_read_notice", kUnlocked, run<commands::take_read_notice>},

    {"backup_store", kUnlocked, run<commands::backup_store, Path, Passphrase>},
    {"restore_store", kUnlocked, run<commands::restore_store, Path, Passphrase>},
    {"inspect_backup", kUnlocked, run<commands::inspect_backup, Path, Passphrase>},

    {"carddav_discover", kUnlocked,
     run<commands::carddav_discover, Arg<"url", std::string>, Arg<"username", std::string>, Password>},
    {"carddav_set_account", kUnlocked,
     run<commands::carddav_set_account, Arg<"url", std::string>, Arg<"username", std::string>, Password,
         Arg<"addressbook", std::string>>},
    {"carddav_get_account", kUnlocked, run<commands::carddav_get_account>},
    {"carddav_remove_account", kUnlocked, run<commands::carddav_remove_account>},
    {"carddav_sync", kUnlocked, run<commands::carddav_sync>},
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace kinloom
