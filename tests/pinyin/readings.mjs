// The readings the core's pinyin table holds, taken from pinyin-pro exactly as
// the document reads names (ui/src/features/contacts/pinyin.ts): the library
// and its version are the document's own (ui/node_modules).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const { pinyin } = createRequire(join(root, 'ui', 'package.json'))('pinyin-pro');

export const COMPOUND_SURNAMES = JSON.parse(
  readFileSync(join(root, 'ui', 'src', 'features', 'contacts', 'compoundSurnames.json'), 'utf8'),
);

const OPTIONS = { toneType: 'none', type: 'array', v: true, nonZh: 'removed', pattern: 'pinyin' };
const HAN = /\p{Script=Han}/u;
const normalize = (text) => text.toLowerCase().replace(/ü/g, 'v');

// A character's own syllable, or '' when the library has none (the document
// then keeps the character itself).
export const characterReading = (ch) => normalize(pinyin(ch, OPTIONS)[0] ?? '');
// A family name's syllables, read as a name.
export const surnameReading = (surname) => pinyin(surname, { ...OPTIONS, mode: 'surname' }).map(normalize);

// Every code point of the Han script, in order.
export function hanCodePoints() {
  const out = [];
  for (let cp = 0; cp <= 0x10ffff; cp++) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    if (HAN.test(String.fromCodePoint(cp))) out.push(cp);
  }
  return out;
}
