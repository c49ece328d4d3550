import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { InvokeArgs } from '../../api/bridge';
import type { Contact, PinyinEntry } from '../../api/types';
import { deferred, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { contact } from '../../test/records';
import { computePinyin } from './pinyin';
import { pinyinStore, savePinyinCorrection, syncPinyin } from './pinyinStore';

let core: FakeCore;
beforeEach(() => {
  pinyinStore.setState({ loaded: false, entries: new Map(), epoch: 0 });
  core = installFakeCore();
});
afterEach(() => core.uninstall());

const GIVEN = [...'伟芳娜敏静丽强磊军洋'];
// Ids in no particular order, as the core makes them; names in list order.
const people = (count: number): Contact[] =>
  Array.from({ length: count }, (_, i) => {
    const id = `${((i * 7919) % count).toString(16).padStart(5, '0')}-id`;
    return contact(id, i % 4 === 0 ? `Ada ${i}` : `王${GIVEN[i % 10]}${GIVEN[(i >> 3) % 10]}`);
  });
const itemsOf = (args: InvokeArgs) => args.items as PinyinEntry[];

describe('the pinyin pass over a large list', () => {
  it('saves every outdated name once, near the order of the ids, two saves at most unanswered', async () => {
    const contacts = people(5000);
    const [fresh, corrected, stale] = contacts;
    core.handlers.get_pinyin = () => [
      { contact_id: fresh.id, ...computePinyin(fresh.name), corrected: false },
      { contact_id: corrected.id, full: 'ai da', initials: 'ad', corrected: true },
      { contact_id: stale.id, full: 'old', initials: 'o', corrected: false },
    ];
    let open = 0;
    let most = 0;
    core.handlers.save_pinyin = async () => {
      most = Math.max(most, ++open);
      await new Promise((r) => setTimeout(r, 1));
      open--;
      return null;
    };
    await syncPinyin(contacts);

    const batches = core.calls.filter((c) => c.name === 'save_pinyin').map((c) => itemsOf(c.args));
    const saved = batches.flat();
    expect(most).toBeLessThanOrEqual(2);
    expect(Math.max(...batches.map((b) => b.length))).toBeLessThanOrEqual(2000);
    expect(saved.map((e) => e.contact_id).sort()).toEqual(
      contacts.filter((c) => c !== fresh && c !== corrected).map((c) => c.id).sort(),
    );
    const prefixes = saved.map((e) => e.contact_id.slice(0, 3));
    expect(prefixes).toEqual([...prefixes].sort());
    for (const e of saved) {
      const name = contacts.find((c) => c.id === e.contact_id)!.name;
      expect(e).toEqual({ contact_id: e.contact_id, ...computePinyin(name), corrected: false });
    }
    expect(pinyinStore.getState().entries.get(corrected.id)?.full).toBe('ai da');
    expect(pinyinStore.getState().entries.get(stale.id)?.full).toBe(computePinyin(stale.name).full);
  });

  it('keeps a correction saved while the pass is under way', async () => {
    const contacts = people(5000);
    const last = contacts.reduce((a, b) => (a.id > b.id ? a : b));
    const first = deferred();
    core.handlers.save_pinyin = (args) => (itemsOf(args)[0].corrected || core.calls.length > 3 ? null : first.promise);
    const pass = syncPinyin(contacts);
    while (core.calls.filter((c) => c.name === 'save_pinyin').length < 2) await new Promise((r) => setTimeout(r, 0));
    await savePinyinCorrection(last, 'wang xiao');
    first.resolve(null);
    await pass;

    expect(pinyinStore.getState().entries.get(last.id)).toMatchObject({ full: 'wang xiao', corrected: true });
    const saves = core.calls.filter((c) => c.name === 'save_pinyin').map((c) => itemsOf(c.args));
    expect(saves.flat().filter((e) => e.contact_id === last.id)).toEqual([
      { contact_id: last.id, full: 'wang xiao', initials: 'wx', corrected: true },
    ]);
  });
});
