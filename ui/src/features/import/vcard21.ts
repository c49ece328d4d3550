import type { VProperty } from './vcardSyntax';

// What vCard 2.1 (what Android phones and older mail programs write) adds
// to the content line: quoted-printable values, whose lines end in "=" and
// go on in the next line, and a CHARSET for the bytes they decode to.

function decodeQuotedPrintable(value: string): Uint8Array {
  const bytes: number[] = [];
  const encoder = new TextEncoder();
  for (let i = 0; i < value.length; i++) {
    const c = value.charCodeAt(i);
    if (c === 0x3d /* = */ && /^[0-9A-Fa-f]{2}$/.test(value.slice(i + 1, i + 3))) {
      bytes.push(parseInt(value.slice(i + 1, i + 3), 16));
      i += 2;
    } else if (c < 0x80) {
      bytes.push(c);
    } else {
      bytes.push(...encoder.encode(value[i]));
    }
  }
  return Uint8Array.from(bytes);
}

function decodeBase64(value: string): Uint8Array | null {
  try {
    return Uint8Array.from(atob(value.replace(/\s+/g, '')), (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

function decodeCharset(bytes: Uint8Array, charset: string): string {
  try {
    return new TextDecoder(charset || 'utf-8').decode(bytes);
  } catch {
    return new TextDecoder('utf-8').decode(bytes);
  }
}

const isQuotedPrintable = (line: string) => {
  const colon = line.indexOf(':');
  return colon > 0 && /QUOTED-PRINTABLE/i.test(line.slice(0, colon));
};

// Joins the soft line breaks of quoted-printable values.
export function joinSoftBreaks(lines: string[]): string[] {
  const out: string[] = [];
  let soft = false;
  for (const line of lines) {
    if (soft) out[out.length - 1] = out[out.length - 1].slice(0, -1) + line;
    else out.push(line);
    const last = out[out.length - 1];
    soft = last.endsWith('=') && isQuotedPrintable(last);
  }
  return out;
}

// The value as text, still escaped as written: a quoted-printable or Base64
// value decoded with its CHARSET; null for a Base64 value that is not.
export function encodedValue(p: VProperty): string | null {
  if (p.encoding === 'QUOTED-PRINTABLE') return decodeCharset(decodeQuotedPrintable(p.value), p.charset);
  if (p.encoding === 'B' || p.encoding === 'BASE64') {
    const bytes = decodeBase64(p.value);
    return bytes ? decodeCharset(bytes, p.charset) : null;
  }
  return p.value;
}
