// The core's JSON records. Only the fields the document reads are required;
// the timestamps are carried along but never shown.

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
  label?: string;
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

export interface UpdateContactRequest extends CreateContactRequest {
  id: string;
}

export interface CreateRelationRequest {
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

// import_records: what goes in and what was (or would be) written.
type Optional<T, K extends keyof T> = Omit<T, K> & Partial<Pick<T, K>>;

export interface ImportRecordsData {
  contacts?: Optional<Contact, 'id' | 'avatar_color'>[];
  relations?: Optional<Relation, 'id'>[];
  interactions?: Optional<Interaction, 'id'>[];
}

export interface ImportCounts {
  contacts: number;
  relations: number;
  interactions: number;
  skipped: number;
}
