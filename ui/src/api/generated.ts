// Written by tools/describe_api from the core's tables and command table
// (`cmake --build build --target api_types`); edit those, not this.

import type {
  ContactDate,
  SaveContactDateRequest,
  TagCadence,
  ContactCadence,
  ContactTimeline,
  Reminders,
} from './reminderTypes';
import type {
  AppSettings,
  DashboardStats,
  SearchResults,
  PinyinEntry,
  GraphData,
  GraphPosition,
  StoredGraphLayout,
  Activity,
  ImportRecordsData,
  ImportCounts,
  BackupCounts,
  SavedBackup,
  RelationPage,
} from './types';

export interface Contact {
  id: string;
  name: string;
  phone: string;
  email: string;
  company: string;
  position: string;
  tags: string;
  notes: string;
  avatar_color: string;
  created_at?: string;
  updated_at?: string;
}

export interface Relation {
  id: string;
  from_contact_id: string;
  to_contact_id: string;
  relation_type: string;
  label: string;
  notes: string;
  created_at?: string;
}

export interface Interaction {
  id: string;
  contact_id: string;
  interaction_type: string;
  content: string;
  date: string;
  created_at?: string;
}

export interface CreateContactRequest {
  name: string;
  phone?: string;
  email?: string;
  company?: string;
  position?: string;
  tags?: string;
  notes?: string;
  avatar_color?: string;
}

export const CONTACT_REQUEST_KEYS = ['name', 'phone', 'email', 'company', 'position', 'tags', 'notes', 'avatar_color'] as const;

export interface UpdateContactRequest {
  id: string;
  name: string;
  phone?: string;
  email?: string;
  company?: string;
  position?: string;
  tags?: string;
  notes?: string;
  avatar_color?: string;
}

export interface CreateRelationRequest {
  from_contact_id: string;
  to_contact_id: string;
  relation_type?: string;
  label?: string;
  notes?: string;
}

export interface UpdateRelationRequest {
  id: string;
  from_contact_id: string;
  to_contact_id: string;
  relation_type?: string;
  label?: string;
  notes?: string;
}

export interface CreateInteractionRequest {
  contact_id: string;
  interaction_type?: string;
  content?: string;
  date?: string;
}

export interface UpdateInteractionRequest {
  id: string;
  contact_id: string;
  interaction_type?: string;
  content?: string;
  date?: string;
}

type NoArgs = Record<string, never>;

// Every command: its arguments object (keys verbatim) and its reply.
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
  get_interactions: { args: { contactId?: string | null }; reply: Interaction[] };
  delete_interaction: { args: { id: string }; reply: null };
  get_dashboard: { args: NoArgs; reply: DashboardStats };
  get_settings: { args: NoArgs; reply: AppSettings };
  save_settings: { args: { settings: AppSettings }; reply: null };
  export_data: { args: NoArgs; reply: string };
  wipe_all_data: { args: NoArgs; reply: null };
  get_preferences: { args: NoArgs; reply: Record<string, string> };
  set_preference: { args: { key: string; value?: string | null }; reply: null };
  update_relation: { args: { req: UpdateRelationRequest }; reply: null };
  update_interaction: { args: { req: UpdateInteractionRequest }; reply: null };
  change_master_password: { args: { current: string; new: string }; reply: null };
  start_over: { args: NoArgs; reply: null };
  get_contact: { args: { id: string }; reply: Contact };
  search_all: { args: { query: string }; reply: SearchResults };
  save_pinyin: { args: { items: PinyinEntry[] }; reply: null };
  get_pinyin: { args: NoArgs; reply: PinyinEntry[] };
  save_contact_date: { args: { req: SaveContactDateRequest }; reply: ContactDate };
  get_contact_dates: { args: { contactId?: string | null }; reply: ContactDate[] };
  delete_contact_date: { args: { id: string }; reply: null };
  set_contact_cadence: { args: { contactId: string; days?: number | null }; reply: null };
  set_tag_cadence: { args: { tag: string; days?: number | null }; reply: null };
  get_tag_cadences: { args: NoArgs; reply: TagCadence[] };
  get_contact_cadence: { args: { contactId: string }; reply: ContactCadence };
  get_reminders: { args: { today?: string | null }; reply: Reminders };
  get_contact_relations: { args: { contactId: string }; reply: Relation[] };
  get_contact_timeline: { args: { contactId: string; page?: number | null }; reply: ContactTimeline<Interaction> };
  get_graph: { args: { contactId?: string | null; depth?: 1 | 2 | null }; reply: GraphData };
  get_graph_positions: { args: NoArgs; reply: StoredGraphLayout };
  save_graph_positions: { args: { fingerprint: string; positions: GraphPosition[] }; reply: boolean };
  get_activity: { args: { today?: string | null }; reply: Activity };
  import_records: { args: { data: ImportRecordsData; dry_run?: boolean | null }; reply: ImportCounts };
  take_read_notice: { args: NoArgs; reply: string | null };
  backup_store: { args: { path: string; passphrase: string }; reply: null };
  restore_store: { args: { path: string; passphrase: string }; reply: BackupCounts };
  inspect_backup: { args: { path: string; passphrase: string }; reply: BackupCounts };
  save_backup: { args: { passphrase: string }; reply: SavedBackup };
  upload_backup_begin: { args: NoArgs; reply: null };
  upload_backup_chunk: { args: { data: string }; reply: null };
  upload_backup_discard: { args: NoArgs; reply: null };
  inspect_uploaded_backup: { args: { passphrase: string }; reply: BackupCounts };
  restore_uploaded_backup: { args: { passphrase: string }; reply: BackupCounts };
  get_data_folder: { args: NoArgs; reply: string };
  get_relation_page: { args: { page?: number | null }; reply: RelationPage };
}

// Commands that change no record; any other counts as a change.
export const READ_COMMANDS: readonly (keyof Commands)[] = [
  'check_has_master_password',
  'is_unlocked',
  'get_contacts',
  'get_relations',
  'get_interactions',
  'get_dashboard',
  'get_settings',
  'export_data',
  'get_preferences',
  'get_contact',
  'search_all',
  'get_pinyin',
  'get_contact_dates',
  'get_tag_cadences',
  'get_contact_cadence',
  'get_reminders',
  'get_contact_relations',
  'get_contact_timeline',
  'get_graph',
  'get_graph_positions',
  'get_activity',
  'take_read_notice',
  'backup_store',
  'inspect_backup',
  'save_backup',
  'upload_backup_begin',
  'upload_backup_chunk',
  'upload_backup_discard',
  'inspect_uploaded_backup',
  'get_data_folder',
  'get_relation_page',
];
