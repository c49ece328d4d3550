import { pinyin as readPinyin } from 'pinyin-pro';
import compoundSurnames from './compoundSurnames.json';

// A name's pinyin as stored: the Chinese characters' lower-case syllables
// separated by spaces, ü as v ("lv bu"), and their first letters ("lb").
// Latin letters and digits have none. The core reads names the same way
// (core/name_pinyin.cpp, from a table generated from this library).
export interface NamePinyin {
  full: string;
  initials: string;
}

const HAN = /\p{Script=Han}/u;
const WORD = /[\p{L}\p{N}]/u;

// Each code point's kind, tested once: names repeat a few thousand
// characters, and the patterns cost more than a table read.
const OTHER = 1;
const HAN_CHAR = 2;
const WORD_CHAR = 3;
const bmpKinds = new Uint8Array(0x10000);
const astralKinds = new Map<number, number>();

function kindOf(cp: number): number {
  let kind = cp < 0x10000 ? bmpKinds[cp] : (astralKinds.get(cp) ?? 0);
  if (kind === 0) {
    const ch = String.fromCodePoint(cp);
    kind = HAN.test(ch) ? HAN_CHAR : WORD.test(ch) ? WORD_CHAR : OTHER;
    if (cp < 0x10000) bmpKinds[cp] = kind;
    else astralKinds.set(cp, kind);
  }
  return kind;
}

const widthOf = (cp: number) => (cp > 0xffff ? 2 : 1);

// The parts of a name that each give one syllable, as [start, end) offsets in
// UTF-16 units: every Chinese character, every run of letters or digits.
export function nameSegments(name: string): [number, number][] {
  const out: [number, number][] = [];
  let i = 0;
  while (i < name.length) {
    const cp = name.codePointAt(i)!;
    const kind = kindOf(cp);
    if (kind === HAN_CHAR) {
      out.push([i, i + widthOf(cp)]);
      i += widthOf(cp);
    } else if (kind === WORD_CHAR) {
      let j = i + widthOf(cp);
      while (j < name.length) {
        const next = name.codePointAt(j)!;
        if (kindOf(next) !== WORD_CHAR) break;
        j += widthOf(next);
      }
      out.push([i, j]);
      i = j;
    } else {
      i += widthOf(cp);
    }
  }
  return out;
}

const isHanSegment = (name: string, [start]: [number, number]) => kindOf(name.codePointAt(start)!) === HAN_CHAR;

// Lower-case, ü as v: how pinyin is stored and compared.
export function normalizePinyin(text: string): string {
  return text.toLowerCase().replace(/ü/g, 'v');
}

// The query as pinyin is compared: normalised, without spaces.
export function pinyinQuery(text: string): string {
  return normalizePinyin(text).replace(/\s+/g, '');
}

// Two-character family names; the first characters of any other name are a
// one-character family name. The core's pinyin table is made from this list too.
const COMPOUND_SURNAMES = new Set<string>(compoundSurnames);

const OPTIONS = { toneType: 'none', type: 'array', v: true, nonZh: 'removed', pattern: 'pinyin' } as const;
const surnames = new Map<string, string[]>();
const characters = new Map<string, string>();
const computed = new Map<string, NamePinyin>();

function surnameSyllables(surname: string): string[] {
  let read = surnames.get(surname);
  if (!read) {
    read = readPinyin(surname, { ...OPTIONS, mode: 'surname' }).map(normalizePinyin);
    surnames.set(surname, read);
  }
  return read;
}

function characterSyllable(ch: string): string {
  let read = characters.get(ch);
  if (read === undefined) {
    read = normalizePinyin(readPinyin(ch, OPTIONS)[0] ?? ch);
    characters.set(ch, read);
  }
  return read;
}

export function initialsOf(syllables: readonly string[]): string {
  let out = '';
  for (const s of syllables) out += String.fromCodePoint(s.codePointAt(0) ?? 0x20).trim();
  return out;
}

// The family name is read in surname mode, so it reads as a name (曾 zeng,
// 单 shan, 欧阳 ou yang) rather than as a word; the given name character by
// character. Every reading is kept, so a long list costs lookups, not
// readings (reading whole names costs about 0.1 ms each).
export function computePinyin(name: string): NamePinyin {
  const known = computed.get(name);
  if (known) return known;
  const segments = nameSegments(name);
  const syllables: string[] = [];
  let i = 0;
  if (segments.length > 0 && segments[0][0] === 0 && isHanSegment(name, segments[0])) {
    const first = name.slice(segments[0][0], segments[0][1]);
    const compound =
      segments.length > 1 &&
      segments[1][0] === segments[0][1] &&
      COMPOUND_SURNAMES.has(first + name.slice(segments[1][0], segments[1][1]));
    const surname = compound ? first + name.slice(segments[1][0], segments[1][1]) : first;
    const read = surnameSyllables(surname);
    if (read.length === (compound ? 2 : 1)) {
      syllables.push(...read);
      i = read.length;
    }
  }
  for (; i < segments.length; i++) {
    if (isHanSegment(name, segments[i])) syllables.push(characterSyllable(name.slice(segments[i][0], segments[i][1])));
  }
  const result = { full: syllables.join(' '), initials: initialsOf(syllables) };
  computed.set(name, result);
  return result;
}

// Whether `query` (from pinyinQuery) reads as consecutive syllables of
// `full`, each typed as a non-empty prefix of itself ("zhangsan", "zs",
// "zhangs", "san"); the matched syllables as [first, count], or null.
// reach[k]: where the match reading the first k letters began, or -1; kept
// between calls, so searching a long list allocates nothing per name.
let reachBuffer = new Int32Array(32);
let nextBuffer = new Int32Array(32);

export function matchPinyin(full: string, query: string): [number, number] | null {
  if (query === '' || full === '') return null;
  const n = query.length;
  if (reachBuffer.length <= n) {
    reachBuffer = new Int32Array(2 * (n + 1));
    nextBuffer = new Int32Array(2 * (n + 1));
  }
  let reach = reachBuffer;
  let next = nextBuffer;
  reach.fill(-1, 0, n + 1);
  // The syllables are the texts between single spaces.
  for (let s = 0, start = 0; start <= full.length; s++) {
    let end = full.indexOf(' ', start);
    if (end < 0) end = full.length;
    reach[0] = s;
    next.fill(-1, 0, n + 1);
    for (let k = 0; k < n; k++) {
      const from = reach[k];
      if (from < 0) continue;
      for (let i = 0; start + i < end && k + i < n && query.charCodeAt(k + i) === full.charCodeAt(start + i); i++) {
        if (next[k + i + 1] < 0) next[k + i + 1] = from;
      }
    }
    if (next[n] >= 0) return [next[n], s - next[n] + 1];
    const done = reach;
    reach = next;
    next = done;
    start = end + 1;
  }
  return null;
}

// What the name sorts by in pinyin order: each Chinese character as its
// syllable, other letters and digits as they are, all lower-case, so Latin
// names file among the others by their letters. A pinyin whose syllables do
// not line up with the characters (a correction) stands for all of them.
export function orderKey(name: string, full: string): string {
  const syllables = full === '' ? [] : full.split(' ');
  const segments = nameSegments(name);
  const han = segments.filter((segment) => isHanSegment(name, segment)).length;
  if (han !== syllables.length) return `${full} ${normalizePinyin(name)}`.trim();
  let next = 0;
  return segments
    .map((segment) => (isHanSegment(name, segment) ? syllables[next++] : normalizePinyin(name.slice(...segment))))
    .join(' ');
}

// The section a name files under: the first letter of its key when it starts
// with a Chinese character or a Latin letter, else "#" (digits, symbols,
// nothing).
export function sectionOf(name: string, key: string): string {
  const first = name.trimStart().codePointAt(0);
  const latin = first !== undefined && ((first >= 65 && first <= 90) || (first >= 97 && first <= 122));
  if (first === undefined || (!latin && kindOf(first) !== HAN_CHAR)) return '#';
  const letter = key.charCodeAt(0);
  return letter >= 97 && letter <= 122 ? String.fromCharCode(letter - 32) : '#';
}

// The name's characters that `match` (syllables [first, count]) stands for,
// as [start, end) offsets: the Chinese characters, in order.
export function matchedRange(name: string, match: [number, number]): [number, number] | null {
  const han = nameSegments(name).filter((segment) => isHanSegment(name, segment));
  const [first, count] = match;
  if (first + count > han.length) return null;
  return [han[first][0], han[first + count - 1][1]];
}
