import { pinyin as readPinyin } from 'pinyin-pro';

// A name's pinyin as stored: the Chinese characters' lower-case syllables
// separated by spaces, ü as v ("lv bu"), and their first letters ("lb").
// Latin letters and digits have none: they are matched as typed, case and all.
export interface NamePinyin {
  full: string;
  initials: string;
}

const HAN = /\p{Script=Han}/u;
const WORD = /[\p{L}\p{N}]/u;

// The parts of a name that each give one syllable, as [start, end) offsets in
// UTF-16 units: every Chinese character, every run of letters or digits.
export function nameSegments(name: string): [number, number][] {
  const out: [number, number][] = [];
  let i = 0;
  while (i < name.length) {
    const cp = name.codePointAt(i)!;
    const ch = String.fromCodePoint(cp);
    const width = ch.length;
    if (HAN.test(ch)) {
      out.push([i, i + width]);
      i += width;
    } else if (WORD.test(ch)) {
      let j = i + width;
      while (j < name.length) {
        const next = String.fromCodePoint(name.codePointAt(j)!);
        if (HAN.test(next) || !WORD.test(next)) break;
        j += next.length;
      }
      out.push([i, j]);
      i = j;
    } else {
      i += width;
    }
  }
  return out;
}

// Lower-case, ü as v: how pinyin is stored and compared.
export function normalizePinyin(text: string): string {
  return text.toLowerCase().replace(/ü/g, 'v');
}

// The query as pinyin is compared: normalised, without spaces.
export function pinyinQuery(text: string): string {
  return normalizePinyin(text).replace(/\s+/g, '');
}

// Two-character family names; the first characters of any other name are a
// one-character family name.
const COMPOUND_SURNAMES = new Set(
  (
    '欧阳 司马 诸葛 上官 尉迟 长孙 澹台 司徒 东方 皇甫 令狐 公孙 慕容 夏侯 轩辕 宇文 南宫 西门 独孤 端木 ' +
    '万俟 呼延 闻人 太史 申屠 钟离 百里 东郭 拓跋 左丘 单于 公冶 赫连 濮阳 淳于 仲孙 太叔 宗政 ' +
    '微生 羊舌 乐正 司空 亓官 司寇 子车 颛孙 壤驷 公良 漆雕 巫马 公西 谷梁 梁丘 第五 鲜于 ' +
    '东门 段干 呼延 欧侯 诸葛 闾丘 公羊 梁丘 夹谷 宰父 谷粱'
  ).split(' '),
);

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
  return syllables.map((s) => String.fromCodePoint(s.codePointAt(0) ?? 0x20).trim()).join('');
}

// The family name is read in surname mode, so it reads as a name (曾 zeng,
// 单 shan, 欧阳 ou yang) rather than as a word; the given name character by
// character. Every reading is kept, so a long list costs lookups, not
// readings (reading whole names costs about 0.1 ms each).
export function computePinyin(name: string): NamePinyin {
  const known = computed.get(name);
  if (known) return known;
  const segments = nameSegments(name);
  const texts = segments.map(([start, end]) => name.slice(start, end));
  const syllables: string[] = [];
  let i = 0;
  if (segments.length > 0 && segments[0][0] === 0 && HAN.test(texts[0])) {
    const compound = texts.length > 1 && segments[1][0] === segments[0][1] && COMPOUND_SURNAMES.has(texts[0] + texts[1]);
    const surname = compound ? texts[0] + texts[1] : texts[0];
    const read = surnameSyllables(surname);
    if (read.length === (compound ? 2 : 1)) {
      syllables.push(...read);
      i = read.length;
    }
  }
  for (; i < texts.length; i++) {
    if (HAN.test(texts[i])) syllables.push(characterSyllable(texts[i]));
  }
  const result = { full: syllables.join(' '), initials: initialsOf(syllables) };
  computed.set(name, result);
  return result;
}

// Whether `query` (from pinyinQuery) reads as consecutive syllables of
// `full`, each typed as a non-empty prefix of itself ("zhangsan", "zs",
// "zhangs", "san"); the matched syllables as [first, count], or null.
export function matchPinyin(full: string, query: string): [number, number] | null {
  if (query === '' || full === '') return null;
  const syllables = full.split(' ');
  const n = query.length;
  // reach[k]: where the match reading the first k letters began, or -1.
  let reach = new Int32Array(n + 1).fill(-1);
  for (let s = 0; s < syllables.length; s++) {
    const syllable = syllables[s];
    reach[0] = s;
    const next = new Int32Array(n + 1).fill(-1);
    for (let k = 0; k < n; k++) {
      if (reach[k] < 0) continue;
      for (let i = 0; i < syllable.length && k + i < n && query[k + i] === syllable[i]; i++) {
        if (next[k + i + 1] < 0) next[k + i + 1] = reach[k];
      }
    }
    if (next[n] >= 0) return [next[n], s - next[n] + 1];
    reach = next;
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
  const han = segments.filter(([start, end]) => HAN.test(name.slice(start, end))).length;
  if (han !== syllables.length) return `${full} ${normalizePinyin(name)}`.trim();
  let next = 0;
  return segments
    .map(([start, end]) => {
      const text = name.slice(start, end);
      return HAN.test(text) ? syllables[next++] : normalizePinyin(text);
    })
    .join(' ');
}

// The section a name files under: the first letter of its key when it starts
// with a Chinese character or a Latin letter, else "#" (digits, symbols,
// nothing).
export function sectionOf(name: string, key: string): string {
  const head = name.trimStart();
  const first = head === '' ? '' : String.fromCodePoint(head.codePointAt(0)!);
  if (!HAN.test(first) && !/^[A-Za-z]$/.test(first)) return '#';
  const letter = key.charCodeAt(0);
  return letter >= 97 && letter <= 122 ? String.fromCharCode(letter - 32) : '#';
}

// The name's characters that `match` (syllables [first, count]) stands for,
// as [start, end) offsets: the Chinese characters, in order.
export function matchedRange(name: string, match: [number, number]): [number, number] | null {
  const han = nameSegments(name).filter(([start, end]) => HAN.test(name.slice(start, end)));
  const [first, count] = match;
  if (first + count > han.length) return null;
  return [han[first][0], han[first + count - 1][1]];
}
