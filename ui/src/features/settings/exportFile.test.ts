import { afterEach, describe, expect, it, vi } from 'vitest';
import { offerExportDownload } from './exportFile';

// A minimal document: records the link's state at the moment it is clicked.
function fakeDocument() {
  const clicks: { href: string; download: string; attached: boolean }[] = [];
  const body = { children: new Set<unknown>(), appendChild: (el: unknown) => body.children.add(el) };
  const doc = {
    body,
    createElement: () => {
      const link = {
        href: '',
        download: '',
        style: {} as Record<string, string>,
        click: () => clicks.push({ href: link.href, download: link.download, attached: body.children.has(link) }),
        remove: () => body.children.delete(link),
      };
      return link;
    },
  };
  return { doc: doc as unknown as Document, clicks, body };
}

describe('export download', () => {
  afterEach(() => vi.restoreAllMocks());

  it('offers the exact text as kinloom-export.json and releases the address', async () => {
    const text = '{\n  "contacts": [\n    {\n      "notes": "第一行\\n第二行"\n    }\n  ]\n}';
    let blob: Blob | undefined;
    const create = vi.spyOn(URL, 'createObjectURL').mockImplementation((b) => {
      blob = b as Blob;
      return 'blob:kinloom/1';
    });
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    const { doc, clicks, body } = fakeDocument();

    offerExportDownload(text, doc);

    expect(clicks).toEqual([{ href: 'blob:kinloom/1', download: 'kinloom-export.json', attached: true }]);
    expect(create).toHaveBeenCalledTimes(1);
    expect(revoke).toHaveBeenCalledWith('blob:kinloom/1');
    expect(body.children.size).toBe(0);
    expect(blob!.type).toBe('application/json');
    expect(new Uint8Array(await blob!.arrayBuffer())).toEqual(new TextEncoder().encode(text));
  });
});
