import { bridgeInvoke } from './bridge';
import { noteSent } from './changeCount';
import type { ArgsOf, CommandName, ReplyOf } from './commands';
import type {
  AppSettings,
  CreateContactRequest,
  CreateInteractionRequest,
  CreateRelationRequest,
  UpdateContactRequest,
  UpdateInteractionRequest,
  UpdateRelationRequest,
} from './types';

// Calls a core command by name, typed from the list in commands.ts.
export function call<K extends CommandName>(
  name: K,
  ...args: ArgsOf<K> extends Record<string, never> ? [] : [ArgsOf<K>]
): Promise<ReplyOf<K>> {
  noteSent(name);
  return bridgeInvoke(name, (args[0] ?? {}) as Record<string, unknown>) as Promise<ReplyOf<K>>;
}

// Named shortcuts for the commands the store uses; argument keys are the core's, verbatim.
export const commandClient = {
  call,
  checkHasMasterPassword: () => call('check_has_master_password'),
  setupMasterPassword: (password: string) => call('setup_master_password', { password }),
  unlock: (password: string) => call('unlock', { password }),
  lock: () => call('lock'),
  isUnlocked: () => call('is_unlocked'),

  createContact: (req: CreateContactRequest) => call('create_contact', { req }),
  getContacts: () => call('get_contacts'),
  updateContact: (req: UpdateContactRequest) => call('update_contact', { req }),
  deleteContact: (id: string) => call('delete_contact', { id }),

  createRelation: (req: CreateRelationRequest) => call('create_relation', { req }),
  getRelations: () => call('get_relations'),
  deleteRelation: (id: string) => call('delete_relation', { id }),

  createInteraction: (req: CreateInteractionRequest) => call('create_interaction', { req }),
  // Without a contact the key is left out entirely rather than sent as null.
  getInteractions: (contactId?: string | null) =>
    call('get_interactions', contactId === undefined || contactId === null ? {} : { contactId }),
  deleteInteraction: (id: string) => call('delete_interaction', { id }),

  getDashboard: () => call('get_dashboard'),
  getSettings: () => call('get_settings'),
  saveSettings: (settings: AppSettings) => call('save_settings', { settings }),
  exportData: () => call('export_data'),
  wipeAllData: () => call('wipe_all_data'),

  updateRelation: (req: UpdateRelationRequest) => call('update_relation', { req }),
  updateInteraction: (req: UpdateInteractionRequest) => call('update_interaction', { req }),
  changeMasterPassword: (current: string, next: string) =>
    call('change_master_password', { current, new: next }),
  startOver: () => call('start_over'),
};

export type CommandClient = typeof commandClient;
