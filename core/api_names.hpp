/*
 * Gives each listed C++ type its TypeScript name by specialising api::Ts, which the command shapes
 * use to spell out arguments and replies. The macro opens its specialisation at file scope, so
 * these lines must stay outside any namespace. A name given here has to match one that the
 * generated text writes or imports, letter for letter.
 */
#pragma once

#include "api_shape.hpp"
#include "commands/activity.hpp"
#include "commands/graph.hpp"
#include "commands/graph_positions.hpp"
#include "commands/host_files.hpp"
#include "db/backup.hpp"
#include "db/import.hpp"
#include "db/pinyin.hpp"
#include "records.hpp"
#include "reminder_records.hpp"

// Each C++ type that crosses the bridge, by the name the document knows it
// under. Records and requests are written from their tables (describe_api);
// the others are declared in ui/src/api/types.ts and reminderTypes.ts.
KINLOOM_TS_NAME(kinloom::Contact, "Contact");
KINLOOM_TS_NAME(kinloom::Relation, "Relation");
KINLOOM_TS_NAME(kinloom::Interaction, "Interaction");
KINLOOM_TS_NAME(kinloom::CreateContactRequest, "CreateContactRequest");
KINLOOM_TS_NAME(kinloom::UpdateContactRequest, "UpdateContactRequest");
KINLOOM_TS_NAME(kinloom::CreateRelationRequest, "CreateRelationRequest");
KINLOOM_TS_NAME(kinloom::UpdateRelationRequest, "UpdateRelationRequest");
KINLOOM_TS_NAME(kinloom::CreateInteractionRequest, "CreateInteractionRequest");
KINLOOM_TS_NAME(kinloom::UpdateInteractionRequest, "UpdateInteractionRequest");
KINLOOM_TS_NAME(kinloom::ContactDate, "ContactDate");
KINLOOM_TS_NAME(kinloom::SaveContactDateRequest, "SaveContactDateRequest");
KINLOOM_TS_NAME(kinloom::DashboardStats, "DashboardStats");
KINLOOM_TS_NAME(kinloom::AppSettings, "AppSettings");
KINLOOM_TS_NAME(kinloom::TagCadence, "TagCadence");
KINLOOM_TS_NAME(kinloom::ContactCadence, "ContactCadence");
KINLOOM_TS_NAME(kinloom::Reminders, "Reminders");
// A literal union and not a declared name, so it needs no import. It holds spaces, so Ts of a
// vector of it gives "(1 | 2)[]", with brackets.
KINLOOM_TS_NAME(kinloom::GraphDepth, "1 | 2");
KINLOOM_TS_NAME(kinloom::GraphPosition, "GraphPosition");
KINLOOM_TS_NAME(kinloom::db::PinyinEntry, "PinyinEntry");
// The two sides use different names here; the string is the one to look for in the document's
// types.
KINLOOM_TS_NAME(kinloom::db::ImportBatch, "ImportRecordsData");
KINLOOM_TS_NAME(kinloom::db::ImportCounts, "ImportCounts");
KINLOOM_TS_NAME(kinloom::StoreCounts, "BackupCounts");
KINLOOM_TS_NAME(kinloom::commands::SavedBackup, "SavedBackup");
