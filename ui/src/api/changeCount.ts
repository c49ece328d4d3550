// How many commands sent so far may have changed what a list shows. The core
// answers in order, so a read sent after the last of them answers what a read
// sent now would: the store hands that answer to a second asker.
import type { CommandName } from './commands';

// Commands that change no record. Any other, a new one included, counts as a change.
const READS: ReadonlySet<CommandName> = new Set<CommandName>([
  'check_has_master_password',
  'is_unlocked',
  'get_contacts',
  'get_relations',
  'get_interactions',
  'get_dashboard',
  'get_settings',
  'export_data',
  'search_all',
  'get_pinyin',
  'get_preferences',
  'get_contact_dates',
  'get_tag_cadences',
  'get_contact_cadence',
  'get_reminders',
  'get_contact_relations',
  'get_contact_timeline',
  'get_graph',
  'get_graph_positions',
  'get_activity',
  // Clears the core's once-only notice, no record.
  'take_read_notice',
  'carddav_discover',
  'carddav_get_account',
]);

let changes = 0;

export function noteSent(name: CommandName): void {
  if (!READS.has(name)) changes++;
}

export function changesSent(): number {
  return changes;
}
