import { bridgeInvoke } from './bridge';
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

function call<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridgeInvoke(name, args) as Promise<T>;
}

// One method per core command; argument keys are the core's, verbatim.
export const commandClient = {
  checkHasMasterPassword: () => call<boolean>('check_has_master_password'),
  setupMasterPassword: (password: string) => call<null>('setup_master_password', { password }),
  unlock: (password: string) => call<null>('unlock', { password }),
  lock: () => call<null>('lock'),
  isUnlocked: () => call<boolean>('is_unlocked'),

  createContact: (req: CreateContactRequest) => call<Contact>('create_contact', { req }),
  getContacts: () => call<Contact[]>('get_contacts'),
  updateContact: (req: UpdateContactRequest) => call<null>('update_contact', { req }),
  deleteContact: (id: string) => call<null>('delete_contact', { id }),

  createRelation: (req: CreateRelationRequest) => call<Relation>('create_relation', { req }),
  getRelations: () => call<Relation[]>('get_relations'),
  deleteRelation: (id: string) => call<null>('delete_relation', { id }),

  createInteraction: (req: CreateInteractionRequest) =>
    call<Interaction>('create_interaction', { req }),
  // Without a contact the key is left out entirely rather than sent as null.
  getInteractions: (contactId?: string | null) =>
    call<Interaction[]>(
      'get_interactions',
      contactId === undefined || contactId === null ? {} : { contactId },
    ),
  deleteInteraction: (id: string) => call<null>('delete_interaction', { id }),

  getDashboard: () => call<DashboardStats>('get_dashboard'),
  getSettings: () => call<AppSettings>('get_settings'),
  saveSettings: (settings: AppSettings) => call<null>('save_settings', { settings }),
  // The reply is the export document's text; nothing parses it.
  exportData: () => call<string>('export_data'),
  wipeAllData: () => call<null>('wipe_all_data'),
};

export type CommandClient = typeof commandClient;
