import type {
  AppSettings,
  Contact,
  CreateContactRequest,
  CreateInteractionRequest,
  CreateRelationRequest,
  DashboardStats,
  Interaction,
  Relation,
  UpdateContactRequest,
} from './types';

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

  // The document's own preferences, text by key; null removes one.
  get_preferences: { args: NoArgs; reply: Record<string, string> };
  set_preference: { args: { key: string; value: string | null }; reply: null };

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
  inspect_uploaded_backup: { args: { passphrase: string }; reply: BackupCounts };
  restore_uploaded_backup: { args: { passphrase: string }; reply: BackupCounts };
}

export interface BackupCounts {
  contacts: number;
  relations: number;
  interactions: number;
}

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]['args'];
export type ReplyOf<K extends CommandName> = Commands[K]['reply'];
