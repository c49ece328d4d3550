import { detectEncoding } from './detectEncoding';

// A file's bytes as text. In turn: a byte order mark (UTF-8, UTF-16 LE or
// BE), UTF-16 without one, strict UTF-8, the CHARSET a vCard 2.1 names,
// then the legacy encodings by detection. A detection that is not sure says
// so (`confident: false`): the preview then offers the encodings to choose
// from, never a silent wrong guess.

export const MAX_FILE_BYTES = 20 * 1024 * 1024;

// What the person may choose in the preview.
export type EncodingChoice = 'auto' | 'gb18030' | 'big5' | 'shift_jis' | 'utf-16' | 'windows-1252';

export const ENCODING_CHOICES: { value: EncodingChoice; label: string }[] = [
  { value: 'auto', label: '自动' },
  { value: 'gb18030', label: 'GB18030' },
  { value: 'big5', label: 'Big5' },
  { value: 'shift_jis', label: 'Shift_JIS' },
  { value: 'utf-16', label: 'UTF-16' },
  { value: 'windows-1252', label: 'Windows-1252' },
];

export type Decoded =
  | { ok: true; text: string; encoding: string; confident: boolean }
  | { ok: false; problem: string };

const decoder = (encoding: string, fatal: boolean) => new TextDecoder(encoding, { fatal, ignoreBOM: false });

// UTF-16 without a byte order mark: ASCII text has a NUL beside each letter.
function utf16Order(bytes: Uint8Array): 'utf-16le' | 'utf-16be' | null {
  const n = Math.min(bytes.length, 4096) & ~1;
  if (n < 4) return null;
  let evenZeros = 0;
  let oddZeros = 0;
  for (let i = 0; i < n; i += 2) {
    if (bytes[i] === 0) evenZeros++;
    if (bytes[i + 1] === 0) oddZeros++;
  }
  const pairs = n / 2;
  const order =
    oddZeros > pairs * 0.3 && evenZeros < pairs * 0.05
      ? 'utf-16le'
      : evenZeros > pairs * 0.3 && oddZeros < pairs * 0.05
        ? 'utf-16be'
        : null;
  // Binary bytes may fall so too: text has no control characters but line ends and tabs.
  if (order === null) return null;
  const head = decoder(order, false).decode(bytes.subarray(0, n));
  for (let i = 0; i < head.length; i++) {
    const c = head.charCodeAt(i);
    if ((c < 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) || c === 0xfffd) return null;
  }
  return order;
}

function bomOf(bytes: Uint8Array): 'utf-8' | 'utf-16le' | 'utf-16be' | null {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return 'utf-8';
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  return null;
}

// The first CHARSET a vCard 2.1 names that the window can decode, other than UTF-8.
function namedCharset(bytes: Uint8Array): string | null {
  const head = decoder('windows-1252', false).decode(bytes.subarray(0, 64 * 1024));
  for (const m of head.matchAll(/CHARSET=["']?([A-Za-z0-9_.:-]+)/gi)) {
    try {
      const encoding = new TextDecoder(m[1]).encoding;
      if (encoding !== 'utf-8') return encoding;
    } catch {
      // Not a name the window knows.
    }
  }
  return null;
}

function chosen(bytes: Uint8Array, choice: Exclude<EncodingChoice, 'auto'>): Decoded {
  const encoding = choice === 'utf-16' ? (bomOf(bytes) === 'utf-16be' || utf16Order(bytes) === 'utf-16be' ? 'utf-16be' : 'utf-16le') : choice;
  return { ok: true, text: decoder(encoding, false).decode(bytes), encoding, confident: true };
}

export function decodeText(bytes: Uint8Array, choice: EncodingChoice = 'auto'): Decoded {
  if (bytes.length === 0) return { ok: false, problem: '文件是空的' };
  if (bytes.length > MAX_FILE_BYTES) {
    return { ok: false, problem: `文件太大（${Math.ceil(bytes.length / 1024 / 1024)} MB），最多 20 MB` };
  }
  if (choice !== 'auto') return chosen(bytes, choice);
  const bom = bomOf(bytes) ?? utf16Order(bytes);
  if (bom !== null) {
    try {
      return { ok: true, text: decoder(bom, true).decode(bytes), encoding: bom, confident: true };
    } catch {
      if (bom === 'utf-8') return { ok: false, problem: '文件标明是 UTF-8，但其中有无法读取的字节' };
      return { ok: false, problem: '文件标明是 UTF-16，但其中有无法读取的字节' };
    }
  }
  // Text files of any of these kinds never hold a NUL byte; binary files nearly always do.
  if (bytes.subarray(0, 64 * 1024).includes(0)) return { ok: false, problem: '不是文本文件' };
  try {
    return { ok: true, text: decoder('utf-8', true).decode(bytes), encoding: 'utf-8', confident: true };
  } catch {
    // Not UTF-8: one of the legacy encodings.
  }
  const named = namedCharset(bytes);
  if (named !== null) {
    try {
      return { ok: true, text: decoder(named, true).decode(bytes), encoding: named, confident: true };
    } catch {
      // The file is not in the encoding it names: detect as for any other.
    }
  }
  const { text, encoding, confident } = detectEncoding(bytes);
  return { ok: true, text, encoding, confident };
}
