import { afterEach, describe, expect, it, vi } from 'vitest';
import { readCard, splitCards } from './vcard';
import { readCards } from './vcardPool';

const card = (i: number) =>
  `BEGIN:VCARD\r\nVERSION:3.0\r\nFN:联系人${i}\r\nTEL;TYPE=CELL:138${String(i).padStart(8, '0')}\r\nEND:VCARD`;
const cards = (n: number) => splitCards(Array.from({ length: n }, (_, i) => card(i)).join('\r\n'));

// Stands in for the packed worker script: answers each batch a tick later,
// or fails as a worker that cannot run would.
function fakeWorkers(behaviour: 'answer' | 'fail' | 'throw') {
  const made: { terminated: boolean }[] = [];
  class FakeWorker {
    onmessage: ((e: { data: unknown }) => void) | null = null;
    onerror: ((e: { preventDefault: () => void }) => void) | null = null;
    terminated = false;
    constructor() {
      if (behaviour === 'throw') throw new Error('no workers here');
      made.push(this);
    }
    postMessage(message: { id: number; cards: Parameters<typeof readCard>[0][] }) {
      setTimeout(() => {
        if (this.terminated) return;
        if (behaviour === 'fail') this.onerror?.({ preventDefault: () => undefined });
        else this.onmessage?.({ data: { id: message.id, results: message.cards.map(readCard) } });
      }, 0);
    }
    terminate() {
      this.terminated = true;
    }
  }
  vi.stubGlobal('Worker', FakeWorker);
  return made;
}

afterEach(() => vi.unstubAllGlobals());

describe('reading many cards', () => {
  it.each(['answer', 'fail', 'throw'] as const)('gives every card in order when workers %s', async (behaviour) => {
    const made = fakeWorkers(behaviour);
    const input = cards(1200);
    const progress = vi.fn();
    const results = await readCards(input, progress);
    expect(results).toEqual(input.map(readCard));
    expect(made.every((w) => w.terminated)).toBe(true);
    if (behaviour === 'answer') {
      expect(made.length).toBeGreaterThan(0);
      expect(progress).toHaveBeenLastCalledWith(1200, 1200);
    }
  });

  it('reads a short file on the page', async () => {
    const made = fakeWorkers('answer');
    const input = cards(3);
    expect(await readCards(input)).toEqual(input.map(readCard));
    expect(made).toEqual([]);
  });
});

describe('what the reader skips', () => {
  it('leaves out photos (folded lines too) and properties it does not read, keeps the address', () => {
    const [raw] = splitCards(
      [
        'BEGIN:VCARD',
        'VERSION:3.0',
        'FN:黄小明',
        'PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD',
        ' /2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8U',
        'item3.X-SOCIALPROFILE;type=weibo;x-user=x=y=z:bad "value',
        'ADR;TYPE=HOME:;;街道;城市;;;',
        'TEL;TYPE=CELL:138 0013 8000',
        'END:VCARD',
      ].join('\r\n'),
    );
    const read = readCard(raw);
    expect(read).toMatchObject({ draft: { name: '黄小明', phone: '138 0013 8000', notes: '地址（家庭）: 街道, 城市\n社交账号（weibo）: bad "value' } });
  });
});
