// The core's JSON values that are not records: the dashboard, search, the
// graph, imports and backups.

// The types the dialogs offer, in their order; the first of each is the one
// a new record gets unless the settings name another.
export const RELATION_TYPES = ['朋友', '同事', '家人', '客户', '合作伙伴', '同学', '其他'] as const;
export const INTERACTION_TYPES = ['见面', '电话', '微信', '邮件', '聚餐', '送礼', '其他'] as const;

// The records and the requests that make and change them are written from
// the core's tables (generated.ts).
export type {
  Contact,
  CreateContactRequest,
  CreateInteractionRequest,
  CreateRelationRequest,
  Interaction,
  Relation,
  UpdateContactRequest,
  UpdateInteractionRequest,
  UpdateRelationRequest,
} from './generated';
import type { Contact, Interaction, Relation } from './generated';

export interface TagStat {
  tag: string;
  count: number;
}

export interface DashboardStats {
  contact_count: number;
  relation_count: number;
  interaction_count: number;
  recent_interactions: Interaction[];
  tag_stats: TagStat[];
}

export interface AppSettings {
  auto_lock_minutes: number;
  default_relation_type: string;
}

// A contact's pinyin: lower-case syllables separated by spaces, ü as v
// ("lv bu"), their first letters ("lb"), and whether the user wrote it.
export interface PinyinEntry {
  contact_id: string;
  full: string;
  initials: string;
  corrected: boolean;
}

export interface SearchResults {
  contacts: { id: string; name: string }[];
  interactions: Interaction[];
}

// The relations graph (get_graph): hops is null on the whole map.
export interface GraphNode {
  id: string;
  name: string;
  avatar_color: string;
  hops: number | null;
}

export interface GraphEdge {
  id: string;
  from: string;
  to: string;
  relation_type: string;
}

export interface GraphData {
  nodes: GraphNode[];
  edges: GraphEdge[];
  isolated: number;
}

export interface GraphPosition {
  id: string;
  x: number;
  y: number;
}

export interface StoredGraphLayout {
  fingerprint: string;
  positions: GraphPosition[];
}

// The dashboard's charts (get_activity).
export interface ActivityMonth {
  month: string;
  by_type: Record<string, number>;
}

export interface ActivityDay {
  date: string;
  count: number;
}

export interface Activity {
  months: ActivityMonth[];
  days: ActivityDay[];
  top_tags: TagStat[];
}

// import_records: what goes in and what was (or would be) written. An item
// takes the list commands' record form; as the core reads it, only the
// columns a create requires must be there, and any other left out is made
// as a create makes it.
type ImportItem<T, Required extends keyof T> = Pick<T, Required> & Partial<T>;

export interface ImportRecordsData {
  contacts?: ImportItem<Contact, 'name'>[];
  relations?: ImportItem<Relation, 'from_contact_id' | 'to_contact_id'>[];
  interactions?: ImportItem<Interaction, 'contact_id'>[];
}

export interface ImportCounts {
  contacts: number;
  relations: number;
  interactions: number;
  skipped: number;
}

// What a backup holds (inspect_backup, restore_store).
// get_relation_page: one page of the relations list and the count of all.
export interface RelationPage {
  total: number;
  page: number;
  page_size: number;
  relations: Relation[];
}

export interface BackupCounts {
  contacts: number;
  relations: number;
  interactions: number;
}

// save_backup: the file written in Downloads.
export interface SavedBackup {
  fileName: string;
}
