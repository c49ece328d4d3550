import type {
  Activity,
  AppSettings,
  Contact,
  CreateContactRequest,
  CreateInteractionRequest,
  CreateRelationRequest,
  DashboardStats,
  GraphData,
  GraphPosition,
  ImportCounts,
  ImportRecordsData,
  Interaction,
  PinyinEntry,
  Relation,
  SearchResults,
  StoredGraphLayout,
  UpdateContactRequest,
  UpdateInteractionRequest,
  UpdateRelationRequest,
} from './types';
import type {
  ContactCadence,
  ContactDate,
  ContactTimeline,
  Reminders,
  SaveContactDateRequest,
  TagCadence,
} from './reminderTypes';
import type { AddressBookChoice, CardDavAccount, CardDavSyncCounts } from './carddavTypes';

type NoArgs = Record<string, never>;

// Every core command: its arguments object (keys verbatim) and its reply.
// A new command is one entry here; `call` is typed from it.
export interface Commands {
  check_has_master_password: { args: NoArgs; reply: boolean };
  setup_master_password: { args: { password: string }; reply: null };
  unlock: { args: { password: string }; reply: null };
  lock: { args: NoArgs; reply: null };
  is_unlocked: { args: NoArgs; reply: boolean };

  create_contact: { args: { req: CreateContactRequest }; reply: Contact };
  get_contacts: { args: NoArgs; reply: Contact[] };
  update_contact: { args: { req: UpdateContactRequest }; reply: null };
  delete_contact: { args: { id: string }; reply: null };

  create_relation: { args: { req: CreateRelationRequest }; reply: Relation };
  get_relations: { args: NoArgs; reply: Relation[] };
  delete_relation: { args: { id: string }; reply: null };

  create_interaction: { args: { req: CreateInteractionRequest }; reply: Interaction };
  get_interactions: { args: { contactId?: string }; reply: Interaction[] };
  delete_interaction: { args: { id: string }; reply: null };

  get_dashboard: { args: NoArgs; reply: DashboardStats };
  get_settings: { args: NoArgs; reply: AppSettings };
  save_settings: { args: { settings: AppSettings }; reply: null };
  // The reply is the export document's text; nothing parses it.
  export_data: { args: NoArgs; reply: string };
  wipe_all_data: { args: NoArgs; reply: null };

  // Contacts (name, company, tags, pinyin) and interactions (contents, from
  // three characters on) matching the query, at most 50 of each.
  search_all: { args: { query: string }; reply: SearchResults };
  save_pinyin: { args: { items: PinyinEntry[] }; reply: null };
  get_pinyin: { args: NoArgs; reply: PinyinEntry[] };
  // The document's own preferences, text by key; null removes one.
  get_preferences: { args: NoArgs; reply: Record<string, string> };
  set_preference: { args: { key: string; value: string | null }; reply: null };
  update_relation: { args: { req: UpdateRelationRequest }; reply: null };
  update_interaction: { args: { req: UpdateInteractionRequest }; reply: null };
  change_master_password: { args: { current: string; new: string }; reply: null };
  // Works locked or not: the forgotten password's way to begin again.
  start_over: { args: NoArgs; reply: null };
  save_contact_date: { args: { req: SaveContactDateRequest }; reply: ContactDate };
  // Without contactId: every contact's dates, grouped by contact.
  get_contact_dates: { args: { contactId?: string }; reply: ContactDate[] };
  delete_contact_date: { args: { id: string }; reply: null };
  set_contact_cadence: { args: { contactId: string; days: number | null }; reply: null };
  set_tag_cadence: { args: { tag: string; days: number | null }; reply: null };
  get_tag_cadences: { args: NoArgs; reply: TagCadence[] };
  get_contact_cadence: { args: { contactId: string }; reply: ContactCadence };
  // `today` as YYYY-MM-DD; missing: the local calendar day.
  get_reminders: { args: { today?: string }; reply: Reminders };
  // 100 interactions a page, newest first, pages from 0.
  // One contact's relations, both ways, newest first.
  get_contact_relations: { args: { contactId: string }; reply: Relation[] };
  get_contact_timeline: { args: { contactId: string; page?: number }; reply: ContactTimeline<Interaction> };
  // contactId null: the whole map; depth is 1 or 2.
  get_graph: { args: { contactId: string | null; depth: 1 | 2 }; reply: GraphData };
  get_graph_positions: { args: NoArgs; reply: StoredGraphLayout };
  // False when the relations changed since the fingerprint was read.
  save_graph_positions: { args: { fingerprint: string; positions: GraphPosition[] }; reply: boolean };
  // today missing: the local calendar day.
  get_activity: { args: { today?: string }; reply: Activity };
  // Each list may be left out; items take the list commands' record forms,
  // with id, times and avatar_color optional.
  import_records: { args: { data: ImportRecordsData; dry_run: boolean }; reply: ImportCounts };
  // Once per new count: "有 N 条记录含有无法读取的字符，已用 � 代替", else null.
  take_read_notice: { args: NoArgs; reply: string | null };

  // Backups. The three that name a file are for the headless runner: the
  // window's host refuses them from the document and offers the host-side
  // ones below instead, which never take a path.
  backup_store: { args: { path: string; passphrase: string }; reply: null };
  restore_store: { args: { path: string; passphrase: string }; reply: BackupCounts };
  inspect_backup: { args: { path: string; passphrase: string }; reply: BackupCounts };
  // Host: a new kinloom-backup-<time>.age in Downloads.
  save_backup: { args: { passphrase: string }; reply: { fileName: string } };
  // Host: the chosen backup file handed over in Base64 chunks, then opened.
  upload_backup_begin: { args: NoArgs; reply: null };
  upload_backup_chunk: { args: { data: string }; reply: null };
  // Host: drops the handed-over file (also done after a restore or a failure).
  upload_backup_discard: { args: NoArgs; reply: null };
  inspect_uploaded_backup: { args: { passphrase: string }; reply: BackupCounts };
  restore_uploaded_backup: { args: { passphrase: string }; reply: BackupCounts };

  // Two-way sync with a CardDAV address book. The password goes in, never out.
  carddav_discover: {
    args: { url: string; username: string; password: string };
    reply: { addressbooks: AddressBookChoice[] };
  };
  carddav_set_account: {
    args: { url: string; username: string; password: string; addressbook: string };
    reply: null;
  };
  carddav_get_account: { args: NoArgs; reply: CardDavAccount | null };
  // The contacts stay.
  carddav_remove_account: { args: NoArgs; reply: null };
  carddav_sync: { args: NoArgs; reply: CardDavSyncCounts };
}

export interface BackupCounts {
  contacts: number;
  relations: number;
  interactions: number;
}

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]['args'];
export type ReplyOf<K extends CommandName> = Commands[K]['reply'];
