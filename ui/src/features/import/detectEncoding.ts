// Which legacy encoding a file that is not UTF-8 is in: GB18030, Big5,
// Shift_JIS, EUC-KR or Windows-1252. Contact files are mostly short names,
// where general detectors guess badly (one read a GB18030 list of Chinese
// names as ISO-8859-1 and a one-card Shift_JIS file as Windows-1252), so
// each candidate is measured on what such files hold: the share of its
// characters that fall in the encoding's block of common characters (the
// GB2312 hanzi, Big5's frequent characters, Shift_JIS kana and level-1
// kanji, the KS X 1001 hangul, Latin letters among ASCII ones). A close
// call is no answer: the caller asks the person.

export type LegacyEncoding = 'gb18030' | 'big5' | 'shift_jis' | 'euc-kr' | 'windows-1252';

export interface Detection {
  encoding: LegacyEncoding;
  confident: boolean;
  // The file decoded in it.
  text: string;
}

// Enough of a file to tell; the names repeat the same few blocks.
const SAMPLE_UNITS = 5000;
const SAMPLE_BYTES = 512 * 1024;

interface Count {
  common: number;
  all: number;
}

type Walk = (bytes: Uint8Array) => Count | null;

const inRange = (b: number, lo: number, hi: number) => b >= lo && b <= hi;

// Walks the double-byte encodings: `size` says how long the character at i
// is (0 when the bytes are not of that encoding), `common` whether it is
// in the block.
function doubleByte(
  size: (lead: number, trail: number) => number,
  common: (lead: number, trail: number) => boolean,
): Walk {
  return (bytes) => {
    const count: Count = { common: 0, all: 0 };
    const end = Math.min(bytes.length, SAMPLE_BYTES);
    for (let i = 0; i < end && count.all < SAMPLE_UNITS; i++) {
      const lead = bytes[i];
      if (lead < 0x80) continue;
      const trail = bytes[i + 1] ?? 0;
      const n = size(lead, trail);
      if (n === 0) return null;
      count.all++;
      if (n === 2 && common(lead, trail)) count.common++;
      i += n - 1;
    }
    return count;
  };
}

const WALKS: Record<LegacyEncoding, Walk> = {
  gb18030: doubleByte(
    (lead, trail) =>
      !inRange(lead, 0x81, 0xfe) ? 0 : inRange(trail, 0x30, 0x39) ? 4 : inRange(trail, 0x40, 0xfe) && trail !== 0x7f ? 2 : 0,
    (lead, trail) => (inRange(lead, 0xb0, 0xf7) || inRange(lead, 0xa1, 0xa3)) && inRange(trail, 0xa1, 0xfe),
  ),
  big5: doubleByte(
    (lead, trail) =>
      inRange(lead, 0x81, 0xfe) && (inRange(trail, 0x40, 0x7e) || inRange(trail, 0xa1, 0xfe)) ? 2 : 0,
    (lead, trail) => (inRange(lead, 0xa4, 0xc5) || (lead === 0xc6 && trail <= 0x7e) || inRange(lead, 0xa1, 0xa3)),
  ),
  shift_jis: doubleByte(
    (lead, trail) => {
      if (inRange(lead, 0xa1, 0xdf)) return 1;
      if (!(inRange(lead, 0x81, 0x9f) || inRange(lead, 0xe0, 0xfc))) return 0;
      return inRange(trail, 0x40, 0x7e) || inRange(trail, 0x80, 0xfc) ? 2 : 0;
    },
    (lead, trail) =>
      lead === 0x81 ||
      (lead === 0x82 && trail >= 0x4f) ||
      (lead === 0x83 && trail <= 0x96) ||
      (lead === 0x88 && trail >= 0x9f) ||
      inRange(lead, 0x89, 0x97) ||
      (lead === 0x98 && trail <= 0x72),
  ),
  'euc-kr': doubleByte(
    (lead, trail) =>
      inRange(lead, 0x81, 0xfe) && (inRange(trail, 0x41, 0x5a) || inRange(trail, 0x61, 0x7a) || inRange(trail, 0x81, 0xfe))
        ? 2
        : 0,
    (lead, trail) => (inRange(lead, 0xb0, 0xc8) || inRange(lead, 0xa1, 0xa3)) && inRange(trail, 0xa1, 0xfe),
  ),
  // Latin text has its accented letters and quotes one or two at a time
  // beside ASCII letters; a CJK text read this way has runs of them.
  'windows-1252': (bytes) => {
    const count: Count = { common: 0, all: 0 };
    const isLetter = (b: number | undefined) => b !== undefined && ((b | 0x20) >= 0x61 && (b | 0x20) <= 0x7a);
    const last = Math.min(bytes.length, SAMPLE_BYTES);
    for (let i = 0; i < last && count.all < SAMPLE_UNITS; i++) {
      if (bytes[i] < 0x80) continue;
      let end = i;
      while (end < last && bytes[end] >= 0x80) end++;
      const run = end - i;
      count.all += run;
      if (run <= 2 && (isLetter(bytes[i - 1]) || isLetter(bytes[end]))) count.common += run;
      i = end - 1;
    }
    return count;
  },
};

// The syllables most Korean text and names are made of: a text of random
// KS X 1001 hangul (what Chinese text read as EUC-KR gives) has few.
const COMMON_HANGUL = new Set(
  '이다는의에가을하고지서기사자로한도리대일정수인시어나부아해들전주여게것만라그적상과동스국으로제보없우원성년문생있장거회내면중요같실물방당오할화경소개비관러마되신학세계연람위미무데진공통발결분유처음김박최강조윤임권황안송류홍양손배백허남심노곽차구민엄채천현함변염추석선설길표명반왕금옥육맹모탁은편용예봉복태목형피두감빈온호범좌준영희혜훈재철숙순란환근웅규승찬율휘서지원우진민'.split(
    '',
  ),
);

function koreanShare(bytes: Uint8Array): number {
  let text: string;
  try {
    text = new TextDecoder('euc-kr', { fatal: true }).decode(bytes.subarray(0, 256 * 1024));
  } catch {
    return 0;
  }
  let all = 0;
  let common = 0;
  for (const ch of text) {
    if (ch < '\uac00' || ch > '\ud7a3') continue;
    all++;
    if (COMMON_HANGUL.has(ch)) common++;
  }
  return all === 0 ? 0 : common / all;
}

const strictly = (encoding: string, bytes: Uint8Array): string | null => {
  try {
    return new TextDecoder(encoding, { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
};

// The best candidate that decodes the whole file, and whether it clearly
// beats the others.
export function detectEncoding(bytes: Uint8Array): Detection {
  const scored: { encoding: LegacyEncoding; share: number; units: number }[] = [];
  for (const encoding of Object.keys(WALKS) as LegacyEncoding[]) {
    const count = WALKS[encoding](bytes);
    if (count === null) continue;
    scored.push({ encoding, share: count.all === 0 ? 0 : count.common / count.all, units: count.all });
  }
  scored.sort((a, b) => b.share - a.share);
  // GB2312's hanzi and KS X 1001's hangul share their bytes: the syllables decide.
  const gb = scored.find((s) => s.encoding === 'gb18030');
  const kr = scored.find((s) => s.encoding === 'euc-kr');
  if (gb && kr && kr.share >= 0.9 && gb.share - kr.share < 0.25) {
    const share = koreanShare(bytes);
    if (share >= 0.5) kr.share = Math.max(kr.share, gb.share) + 0.3;
    else if (share <= 0.25) kr.share = Math.min(kr.share, gb.share - 0.3);
    scored.sort((a, b) => b.share - a.share);
  }
  // The sample may stop before a byte the encoding cannot have.
  for (let k = 0; k < scored.length; k++) {
    const best = scored[k];
    const text = strictly(best.encoding, bytes);
    if (text === null) continue;
    const second = scored.find((s, j) => j !== k && s.share > 0)?.share ?? 0;
    const confident = best.units >= 2 && best.share >= 0.75 && best.share - second >= 0.25;
    return { encoding: best.encoding, confident, text };
  }
  return { encoding: 'windows-1252', confident: false, text: new TextDecoder('windows-1252').decode(bytes) };
}
