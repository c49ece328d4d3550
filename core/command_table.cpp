#include "command_row.hpp"
#include "commands/commands.hpp"
#include "commands/import_records.hpp"
#include "commands/import_text.hpp"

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
    {"save_settings", kOpen, run<commands::save_settings, Arg<"settings", AppSettings>>},
    {"export_data", kUnlocked, run<commands::export_data>},
    {"wipe_all_data", kUnlocked, run<commands::wipe_all_data>},
    {"import_records", kUnlocked,
     run<commands::import_records, Arg<"data", db::ImportBatch>, Arg<"dry_run", std::optional<bool>>>,
     run_text<commands::import_records, read_import_args>},
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace kinloom
