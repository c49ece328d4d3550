import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { InvokeArgs } from '../../api/bridge';
import { appStore, resetAppStore } from '../../store/appStore';
import { fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { contact } from '../../test/records';
import { runImport } from './importActions';
import { type DatedDraft, dateRequests, datedDraftsOf } from './importDates';
import type { DraftDate } from './vcardDates';
import { batchOf, parseFile } from './importFile';

const birthday: DraftDate = { label: '生日', month: 8, day: 15, year: 1990, lunar: false, leap_month: false };
const lunar: DraftDate = { label: '生日', month: 4, day: 10, year: null, lunar: true, leap_month: true };
const dated = (name: string, dates: DraftDate[] = [birthday], phone = '', email = ''): DatedDraft => ({ name, phone, email, dates });

describe('dateRequests', () => {
  it('gives each dated draft the contact the import created for it, and skipped ones none', () => {
    const before = new Set(['old']);
    const after = [
      contact('old', '张三'), // already there: the draft was skipped as a duplicate
      contact('n1', '李四', { phone: '138' }),
      contact('n2', '李四', { phone: '139' }),
      contact('n3', '王五'),
      contact('n4', '王五'),
    ];
    expect(
      dateRequests(
        [dated('张三'), dated('李四', [lunar], '139'), dated('王五'), dated('王五', [lunar]), dated('王五'), dated('赵六')],
        before,
        after,
      ),
    ).toEqual([
      { contact_id: 'n2', ...lunar },
      { contact_id: 'n3', ...birthday },
      { contact_id: 'n4', ...lunar },
    ]);
  });
});

describe('importing a vCard with dates', () => {
  let core: FakeCore;
  let store: { id: string; name: string; phone: string }[];
  beforeEach(() => {
    resetAppStore();
    store = [{ id: 'old', name: '张三', phone: '' }];
    core = installFakeCore({
      get_contacts: () => store.map((c) => contact(c.id, c.name, { phone: c.phone })),
      import_records: (args: InvokeArgs) => {
        const data = args.data as { contacts: { name: string; phone: string }[] };
        for (const [i, c] of data.contacts.entries())
          if (c.name !== '张三') store.push({ id: `new${i}`, name: c.name, phone: c.phone });
        return { contacts: store.length - 1, relations: 0, interactions: 0, skipped: 1 };
      },
      save_contact_date: (args: InvokeArgs) => ({ id: 'd', ...(args.req as object) }),
    });
  });
  afterEach(() => core.uninstall());

  const file = () =>
    parseFile(
      'people.vcf',
      new TextEncoder().encode(
        [
          'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nBDAY:1990-08-15\r\nEND:VCARD',
          'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:李四\r\nTEL:138\r\nBDAY:--0815\r\nX-KINLOOM-DATE:lunar-leap;--0410;生日\r\nEND:VCARD',
          'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王五\r\nEND:VCARD',
        ].join('\r\n'),
      ),
    );

  it('sends the contacts without their dates, then saves the dates of the new ones', async () => {
    const files = [await file()];
    const batch = batchOf(files);
    expect(batch.contacts.map((c) => 'dates' in c)).toEqual([false, false, false]);
    await runImport(batch, datedDraftsOf(files));
    expect(core.calls.filter((c) => c.name === 'save_contact_date').map((c) => c.args)).toEqual([
      { req: { contact_id: 'new1', label: '生日', month: 8, day: 15, year: null, lunar: false, leap_month: false } },
      { req: { contact_id: 'new1', ...lunar } },
    ]);
    expect(core.names().indexOf('import_records')).toBeLessThan(core.names().indexOf('save_contact_date'));
  });

  it('keeps the contacts and says so when a date is refused', async () => {
    core.handlers.save_contact_date = fail('日期无效: 农历四月没有闰月', 'invalid_args');
    const files = [await file()];
    const counts = await runImport(batchOf(files), datedDraftsOf(files));
    expect(counts.contacts).toBe(2);
    expect(appStore.getState().error).toBe('有 2 个日期未能导入（日期无效: 农历四月没有闰月）');
  });

  it('asks for no contact list when no draft has a date', async () => {
    await runImport({ contacts: [{ name: '王五', phone: '', email: '', company: '', position: '', tags: '', notes: '' }], relations: [], interactions: [] }, []);
    expect(core.names()).toEqual(['import_records', 'get_contacts']);
  });
});
