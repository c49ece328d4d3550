// The vCard content line, read leniently for every version (2.1, 3.0,
// 4.0): folds undone, any mix of CR and LF taken as line ends, parameters
// with or without "TYPE=", values left raw for the reader to unescape.

// A line starting with a space or tab continues the one before. Undone on
// the bytes, before decoding, so a fold inside a character (writers that
// fold at a fixed 75 bytes split Chinese text) joins the character again.
// CR CR LF (iOS photos) and lone CRs count as one line end. UTF-16 text is
// left as it is: it is unfolded as text once decoded.
export function unfoldBytes(bytes: Uint8Array): Uint8Array {
  if (isUtf16(bytes)) return bytes;
  const out = new Uint8Array(bytes.length);
  let n = 0;
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b === 0x0d || b === 0x0a) {
      let j = i;
      while (j < bytes.length && bytes[j] === 0x0d) j++;
      if (j < bytes.length && bytes[j] === 0x0a) j++;
      if (j === i) j++;
      const next = bytes[j];
      if (next === 0x20 || next === 0x09) {
        i = j;
        continue;
      }
    }
    out[n++] = b;
  }
  return out.subarray(0, n);
}

function isUtf16(bytes: Uint8Array): boolean {
  if ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff)) return true;
  // "BEGIN" in UTF-16 without a byte order mark: a NUL beside each letter.
  return bytes.length > 1 && (bytes[0] === 0 || bytes[1] === 0);
}

// The text's lines, folds undone (for text that was not unfolded as bytes),
// blank lines dropped.
export function logicalLines(text: string): string[] {
  const lines: string[] = [];
  for (const line of text.split(/\r*\n|\r+/)) {
    if ((line.startsWith(' ') || line.startsWith('\t')) && lines.length > 0) {
      lines[lines.length - 1] += line.slice(1);
    } else if (line.trim() !== '') {
      lines.push(line);
    }
  }
  return lines;
}

export interface VProperty {
  group: string;
  // Upper case.
  name: string;
  // Lower-cased keys; a parameter given twice keeps its values joined by ",".
  params: Record<string, string>;
  // Lower case, from TYPE= and from bare parameters (TEL;HOME;VOICE).
  types: string[];
  encoding: string;
  charset: string;
  value: string;
}

const BARE_ENCODINGS = /^(QUOTED-PRINTABLE|BASE64|B|8BIT|7BIT)$/i;

function unquote(text: string): string {
  const t = text.trim();
  return t.length >= 2 && t.startsWith('"') && t.endsWith('"') ? t.slice(1, -1) : t;
}

// One content line as a property, or null when it is none (no name, no
// colon): such a line is skipped, never the card.
export function parseProperty(line: string): VProperty | null {
  let i = 0;
  while (i < line.length && line[i] !== ';' && line[i] !== ':') i++;
  if (i >= line.length) return null;
  const fullName = line.slice(0, i).trim();
  if (!/^[A-Za-z0-9_.-]+$/.test(fullName)) return null;
  const dot = fullName.lastIndexOf('.');
  const property: VProperty = {
    group: dot >= 0 ? fullName.slice(0, dot).toLowerCase() : '',
    name: fullName.slice(dot + 1).toUpperCase(),
    params: {},
    types: [],
    encoding: '',
    charset: '',
    value: '',
  };
  // Parameters up to the first colon outside double quotes.
  const raw: string[] = [];
  let current = '';
  let quoted = false;
  if (line[i] === ';') {
    for (i++; i < line.length; i++) {
      const c = line[i];
      if (c === '"') quoted = !quoted;
      if (!quoted && (c === ';' || c === ':')) {
        raw.push(current);
        current = '';
        if (c === ':') break;
      } else {
        current += c;
      }
    }
    if (i >= line.length) return null;
  }
  property.value = line.slice(i + 1);
  for (const param of raw) {
    if (param.trim() === '') continue;
    const eq = param.indexOf('=');
    const key = eq < 0 ? '' : param.slice(0, eq).trim().toLowerCase();
    const value = unquote(eq < 0 ? param : param.slice(eq + 1));
    if (key === 'encoding' || (key === '' && BARE_ENCODINGS.test(value))) {
      property.encoding = value.toUpperCase();
    } else if (key === 'charset') {
      property.charset = value;
    } else if (key === '' || key === 'type') {
      for (const t of value.split(',')) {
        const type = unquote(t).toLowerCase();
        if (type !== '') property.types.push(type);
      }
    } else {
      property.params[key] = key in property.params ? `${property.params[key]},${value}` : value;
    }
  }
  return property;
}

// A text value unescaped: "\n" a line break, a backslash before anything
// else that thing ("\,", "\;", "\\", and the "\"" or "\:" some writers use).
export function unescapeText(raw: string): string {
  if (!raw.includes('\\')) return raw;
  let out = '';
  for (let i = 0; i < raw.length; i++) {
    const c = raw[i];
    if (c === '\\' && i + 1 < raw.length) {
      const next = raw[++i];
      out += next === 'n' || next === 'N' ? '\n' : next;
    } else {
      out += c;
    }
  }
  return out;
}

// A value split at the separators not escaped, each piece unescaped.
export function splitValue(raw: string, separator: ';' | ','): string[] {
  const out: string[] = [];
  let start = 0;
  for (let i = 0; i < raw.length; i++) {
    if (raw[i] === '\\') i++;
    else if (raw[i] === separator) {
      out.push(unescapeText(raw.slice(start, i)));
      start = i + 1;
    }
  }
  out.push(unescapeText(raw.slice(start)));
  return out;
}
