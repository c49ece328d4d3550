import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import { appStore, resetAppStore } from '../../store/appStore';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mount, settle, unmount } from '../../test/render';
import { ImportButton } from './ImportButton';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'contacts' });
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');

// The dialog comes in its own chunk: the first press waits for it.
async function openDialog(root: HTMLElement) {
  await click(root.querySelector('.import-button'));
  await vi.waitFor(() => expect(dialog()).not.toBeNull(), { timeout: 20_000 });
  await settle();
}
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);

async function choose(files: File[]) {
  const input = dialog()!.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { value: files, configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  // Reading the files and the dry run each take a few turns.
  for (let i = 0; i < 10; i++) {
    await settle();
    await new Promise((r) => setTimeout(r, 5));
  }
}

const CARDS = 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nTEL:138\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:李四\r\nEND:VCARD\r\n';

describe('import dialog', () => {
  it('previews, counts with a dry run, imports and says what it did', async () => {
    core.handlers.import_records = (args) =>
      args.dry_run
        ? { contacts: 1, relations: 0, interactions: 0, skipped: 1 }
        : { contacts: 1, relations: 0, interactions: 0, skipped: 1 };
    const root = await mount(<ImportButton />);
    await openDialog(root);
    expect(dialog()!.querySelector('.dialog-title')!.textContent).toBe('导入联系人');
    const input = dialog()!.querySelector<HTMLInputElement>('input[type="file"]')!;
    expect(input.accept).toBe('.vcf,.csv,.json');
    expect(input.multiple).toBe(true);

    await choose([
      new File([CARDS], 'phone.vcf'),
      new File(['姓名,电话\n王五,1\n赵六\n'], 'sheet.csv'),
      new File([new Uint8Array([0, 1, 2, 3])], 'photo.vcf'),
    ]);
    const rows = Array.from(dialog()!.querySelectorAll('.import-preview tbody tr')).map((r) =>
      Array.from(r.querySelectorAll('td')).map((td) => td.textContent),
    );
    expect(rows.map((r) => r.slice(0, 2))).toEqual([
      ['张三', '138'],
      ['李四', ''],
      ['王五', '1'],
    ]);
    expect(dialog()!.querySelector('.import-counts')!.textContent).toBe('将导入 1 个联系人，跳过 1 个重复');
    const problems = Array.from(dialog()!.querySelectorAll('.import-problems li')).map((li) => li.textContent);
    expect(problems).toEqual(['sheet.csv 第 3 行: 有 1 列，表头有 2 列', 'photo.vcf 不是文本文件']);
    expect(sent('import_records')).toEqual([
      {
        data: {
          contacts: [
            { name: '张三', phone: '138', email: '', company: '', position: '', tags: '', notes: '' },
            { name: '李四', phone: '', email: '', company: '', position: '', tags: '', notes: '' },
            { name: '王五', phone: '1', email: '', company: '', position: '', tags: '', notes: '' },
          ],
          relations: [],
          interactions: [],
        },
        dry_run: true,
      },
    ]);

    const confirm = dialog()!.querySelector<HTMLButtonElement>('.button-save')!;
    expect(confirm.textContent).toBe('导入');
    await click(confirm);
    await settle();
    expect(sent('import_records').map((a) => a.dry_run)).toEqual([true, false]);
    expect(dialog()).toBeNull();
    expect(root.querySelector('.import-notice')!.textContent).toBe('已导入 1 个联系人，跳过 1 个重复');
    expect(core.names()).toContain('get_contacts');
  });

  it('a file that cannot be read at all leaves nothing to import', async () => {
    const root = await mount(<ImportButton />);
    await openDialog(root);
    await choose([new File(['{"hello":1}'], 'other.json')]);
    expect(dialog()!.querySelector('.import-file-report.fatal')!.textContent).toContain('不是 Kinloom 导出的数据文件');
    expect(dialog()!.querySelector<HTMLButtonElement>('.button-save')!.disabled).toBe(true);
    expect(sent('import_records')).toEqual([]);
  });

  it("the core's refusal is shown and nothing more is sent", async () => {
    core.handlers.import_records = () => {
      throw '第 1 个关系: 找不到联系人 ghost';
    };
    const root = await mount(<ImportButton />);
    await openDialog(root);
    const doc = { contacts: [], relations: [{ id: 'r', from_contact_id: 'a', to_contact_id: 'ghost' }], interactions: [] };
    await choose([new File([JSON.stringify(doc)], 'kinloom-export.json')]);
    expect(dialog()!.querySelector('.import-failure')!.textContent).toBe('第 1 个关系: 找不到联系人 ghost');
    expect(dialog()!.querySelector<HTMLButtonElement>('.button-save')!.disabled).toBe(true);
  });

  it('asks for the encoding when the detection is not sure, reads again as chosen, keeps the columns mapped by hand', async () => {
    core.handlers.import_records = () => ({ contacts: 1, relations: 0, interactions: 0, skipped: 0 });
    const root = await mount(<ImportButton />);
    await openDialog(root);
    // "名,号码" then one GB18030 name of one character: too little to be sure.
    const bytes = Uint8Array.from([0x6e, 0x2c, 0x74, 0x0d, 0x0a, 0xbb, 0xc6, 0x2c, 0x31, 0x0d, 0x0a]);
    await choose([new File([bytes], 'one.csv')]);
    const select = () => dialog()!.querySelector<HTMLSelectElement>('.import-encoding select')!;
    expect(dialog()!.querySelector('.import-encoding')!.textContent).toContain('文字编码：');
    expect(Array.from(select().options, (o) => o.textContent)).toEqual(['自动', 'GB18030', 'Big5', 'Shift_JIS', 'UTF-16', 'Windows-1252']);
    const mapping = dialog()!.querySelectorAll<HTMLSelectElement>('.import-mapping select');
    await act(async () => {
      mapping[0].value = 'name';
      mapping[0].dispatchEvent(new Event('change', { bubbles: true }));
    });
    await settle();
    const firstName = () => dialog()!.querySelector('.import-preview tbody td')!.textContent;
    await act(async () => {
      select().value = 'gb18030';
      select().dispatchEvent(new Event('change', { bubbles: true }));
    });
    for (let i = 0; i < 5; i++) await settle();
    expect(firstName()).toBe('黄');
    expect(select().value).toBe('gb18030');
    expect(dialog()!.querySelectorAll<HTMLSelectElement>('.import-mapping select')[0].value).toBe('name');
  });

  it('Enter on a column select never imports', async () => {
    const root = await mount(<ImportButton />);
    await openDialog(root);
    await choose([new File(['姓名,电话\n王五,1\n'], 'sheet.csv')]);
    const select = dialog()!.querySelector<HTMLSelectElement>('.import-mapping select')!;
    await act(async () => {
      select.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await settle();
    expect(sent('import_records').map((a) => a.dry_run)).toEqual([true]);
    expect(dialog()).not.toBeNull();
  });

  it('the notice leaves out the skips when there were none', async () => {
    core.handlers.import_records = () => ({ contacts: 2, relations: 0, interactions: 0, skipped: 0 });
    const root = await mount(<ImportButton />);
    await openDialog(root);
    await choose([new File([CARDS], 'phone.vcf')]);
    await click(dialog()!.querySelector('.button-save'));
    await settle();
    expect(root.querySelector('.import-notice')!.textContent).toBe('已导入 2 个联系人');
  });
});
