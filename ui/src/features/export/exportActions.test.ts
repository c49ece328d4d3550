import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { contact } from '../../test/records';
import { exportCsv, exportVcard } from './exportActions';

let core: FakeCore;
let saved: { name: string; text: string }[];
beforeEach(() => {
  core = installFakeCore({
    get_contacts: () => [contact('a', '黄小明', { phone: '138' }), contact('b', 'Grace Hopper')],
    get_pinyin: () => [{ contact_id: 'a', full: 'huang xiao ming', initials: 'hxm', corrected: false }],
  });
  saved = [];
  const blobs: Blob[] = [];
  vi.spyOn(URL, 'createObjectURL').mockImplementation((b) => `blob:${blobs.push(b as Blob)}`);
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    const blob = blobs[Number(this.href.split(':').pop()) - 1];
    void blob.text().then((text) => saved.push({ name: this.download, text }));
  });
});
afterEach(() => {
  core.uninstall();
  vi.restoreAllMocks();
});

const settle = () => new Promise((r) => setTimeout(r, 10));

describe('export actions', () => {
  it('saves every contact as kinloom-contacts.vcf with the pinyin the store keeps', async () => {
    await exportVcard();
    await settle();
    expect(saved.map((s) => s.name)).toEqual(['kinloom-contacts.vcf']);
    expect(saved[0].text).toContain('FN:黄小明\r\nN:黄;小明;;;\r\nX-PHONETIC-FIRST-NAME:xiao ming\r\nX-PHONETIC-LAST-NAME:huang\r\n');
    expect(saved[0].text.match(/X-PHONETIC/g)).toHaveLength(2);
  });

  it('writes each contact\'s remembered dates into its own card', async () => {
    core.handlers.get_contact_dates = () => [
      { id: 'd1', contact_id: 'b', label: '生日', month: 12, day: 9, year: 1906, lunar: false, leap_month: false },
      { id: 'd2', contact_id: 'a', label: '生日', month: 8, day: 15, year: null, lunar: true, leap_month: false },
    ];
    await exportVcard();
    await settle();
    const [first, second] = saved[0].text.split('END:VCARD\r\n');
    expect(first).toContain('FN:黄小明\r\n');
    expect(first).toContain('X-KINLOOM-DATE;X-CALENDAR=lunar;X-LABEL=生日:--0815\r\n');
    expect(first).not.toContain('BDAY');
    expect(second).toContain('FN:Grace Hopper\r\n');
    expect(second).toContain('BDAY:1906-12-09\r\n');
    expect(core.calls.filter((c) => c.name === 'get_contact_dates').map((c) => c.args)).toEqual([{}]);
  });

  it('saves every contact as kinloom-contacts.csv', async () => {
    await exportCsv();
    await settle();
    expect(saved).toEqual([
      { name: 'kinloom-contacts.csv', text: '\uFEFF姓名,电话,邮箱,公司,职位,标签,备注\r\n黄小明,138,,,,,\r\nGrace Hopper,,,,,,\r\n' },
    ]);
  });
});
