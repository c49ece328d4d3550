import { afterEach, describe, expect, it } from 'vitest';
import { installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { bridgeInvoke } from './bridge';
import { commandClient } from './commandClient';

let core: FakeCore;
afterEach(() => core?.uninstall());

const settings = { auto_lock_minutes: 3, default_relation_type: '同事' };
const contactReq = { name: '王' };
const updateReq = { id: 'c1', name: '王' };
const relationReq = { from_contact_id: 'a', to_contact_id: 'b' };
const interactionReq = { contact_id: 'a' };
const relationEdit = { id: 'r1', from_contact_id: 'a', to_contact_id: 'b', relation_type: '同事', label: '', notes: '' };
const interactionEdit = { id: 'i1', contact_id: 'a', interaction_type: '电话', content: '', date: '2026-12-16' };

describe('commandClient', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['checkHasMasterPassword', () => commandClient.checkHasMasterPassword(), 'check_has_master_password', {}],
    ['setupMasterPassword', () => commandClient.setupMasterPassword(' pw '), 'setup_master_password', { password: ' pw ' }],
    ['unlock', () => commandClient.unlock(''), 'unlock', { password: '' }],
    ['lock', () => commandClient.lock(), 'lock', {}],
    ['isUnlocked', () => commandClient.isUnlocked(), 'is_unlocked', {}],
    ['createContact', () => commandClient.createContact(contactReq), 'create_contact', { req: contactReq }],
    ['getContacts', () => commandClient.getContacts(), 'get_contacts', {}],
    ['updateContact', () => commandClient.updateContact(updateReq), 'update_contact', { req: updateReq }],
    ['deleteContact', () => commandClient.deleteContact('c1'), 'delete_contact', { id: 'c1' }],
    ['createRelation', () => commandClient.createRelation(relationReq), 'create_relation', { req: relationReq }],
    ['getRelations', () => commandClient.getRelations(), 'get_relations', {}],
    ['deleteRelation', () => commandClient.deleteRelation('r1'), 'delete_relation', { id: 'r1' }],
    ['createInteraction', () => commandClient.createInteraction(interactionReq), 'create_interaction', { req: interactionReq }],
    ['getInteractions with a contact', () => commandClient.getInteractions('c1'), 'get_interactions', { contactId: 'c1' }],
    ['getInteractions without a contact', () => commandClient.getInteractions(), 'get_interactions', {}],
    ['getInteractions with null', () => commandClient.getInteractions(null), 'get_interactions', {}],
    ['deleteInteraction', () => commandClient.deleteInteraction('i1'), 'delete_interaction', { id: 'i1' }],
    ['getDashboard', () => commandClient.getDashboard(), 'get_dashboard', {}],
    ['getSettings', () => commandClient.getSettings(), 'get_settings', {}],
    ['saveSettings', () => commandClient.saveSettings(settings), 'save_settings', { settings }],
    ['exportData', () => commandClient.exportData(), 'export_data', {}],
    ['wipeAllData', () => commandClient.wipeAllData(), 'wipe_all_data', {}],
    ['updateRelation', () => commandClient.updateRelation(relationEdit), 'update_relation', { req: relationEdit }],
    [
      'updateInteraction',
      () => commandClient.updateInteraction(interactionEdit),
      'update_interaction',
      { req: interactionEdit },
    ],
    [
      'changeMasterPassword',
      () => commandClient.changeMasterPassword('old1', 'new1'),
      'change_master_password',
      { current: 'old1', new: 'new1' },
    ],
    ['startOver', () => commandClient.startOver(), 'start_over', {}],
  ])('%s sends %s with exactly its argument keys', async (_label, run, name, args) => {
    core = installFakeCore();
    await run();
    expect(core.calls).toEqual([{ name, args }]);
  });

  it('leaves contactId out of the JSON when no contact is given', async () => {
    core = installFakeCore();
    await commandClient.getInteractions();
    const sent = core.calls[0].args;
    expect('contactId' in sent).toBe(false);
    expect(JSON.stringify(sent)).toBe('{}');
  });

  it('passes the decoded reply through and the error value unchanged', async () => {
    core = installFakeCore({
      export_data: () => '{"contacts":[]}',
      unlock: () => {
        throw '主密码错误';
      },
    });
    await expect(commandClient.exportData()).resolves.toBe('{"contacts":[]}');
    await expect(commandClient.unlock('x')).rejects.toBe('主密码错误');
  });
});

describe('bridgeInvoke', () => {
  it('rejects instead of throwing when the host has not injected invoke', async () => {
    core = installFakeCore();
    core.uninstall();
    await expect(bridgeInvoke('lock', {})).rejects.toMatchObject({ message: expect.stringMatching(/lock/), kind: 'unavailable' });
  });

  it('turns a synchronous throw of the transport into a rejection', async () => {
    core = installFakeCore();
    window.__KINLOOM__ = {
      invoke: () => {
        throw 'transport down';
      },
    };
    await expect(bridgeInvoke('lock', {})).rejects.toBe('transport down');
  });
});
