// vCard 2.1 (what Android phones write) turned into 3.0 before ical.js reads
// it: quoted-printable values decoded with their CHARSET, bare type
// parameters (TEL;CELL;PREF) written as TYPE=, values escaped as 3.0 wants.
// Only the lines of one card, BEGIN to END, come in.

// Large inline values ical.js need not see: the import ignores them.
const DROPPED = new Set(['PHOTO', 'LOGO', 'SOUND', 'KEY']);

function decodeQuotedPrintable(value: string): Uint8Array {
  const bytes: number[] = [];
  for (let i = 0; i < value.length; i++) {
    const c = value.charCodeAt(i);
    if (c === 0x3d /* = */ && /^[0-9A-Fa-f]{2}$/.test(value.slice(i + 1, i + 3))) {
      bytes.push(parseInt(value.slice(i + 1, i + 3), 16));
      i += 2;
    } else if (c < 0x80) {
      bytes.push(c);
    } else {
      bytes.push(...new TextEncoder().encode(value[i]));
    }
  }
  return Uint8Array.from(bytes);
}

function decodeCharset(bytes: Uint8Array, charset: string): string {
  try {
    return new TextDecoder(charset || 'utf-8').decode(bytes);
  } catch {
    return new TextDecoder('utf-8').decode(bytes);
  }
}

// 2.1 escapes only ";" (as "\;"); 3.0 escapes "\", ",", ";" and line breaks.
function escapeComponent(text: string): string {
  return text.replace(/[\\,;]/g, (c) => `\\${c}`).replace(/\r\n|\r|\n/g, '\\n');
}

function toThreeValue(name: string, value: string): string {
  if (name === 'TEL') return value.replace(/\\;/g, ';').replace(/[\r\n]+/g, ' ');
  const components = value.split(/(?<!\\);/);
  return components.map((c) => escapeComponent(c.replace(/\\;/g, ';'))).join(';');
}

// Joins the 2.1 continuations: a quoted-printable line ending in "=" goes
// on with the next line; a line starting with a space or tab continues the
// one before.
function unfold(lines: string[]): string[] {
  const out: string[] = [];
  let softBreak = false;
  for (const line of lines) {
    if (softBreak && out.length > 0) {
      out[out.length - 1] = out[out.length - 1].slice(0, -1) + line;
    } else if ((line.startsWith(' ') || line.startsWith('\t')) && out.length > 0) {
      out[out.length - 1] += line.slice(1);
    } else {
      out.push(line);
    }
    const last = out[out.length - 1] ?? '';
    softBreak = /QUOTED-PRINTABLE/i.test(last.slice(0, Math.max(0, last.indexOf(':')))) && last.endsWith('=');
  }
  return out;
}

export function vcard21To30(lines: string[]): string {
  const out: string[] = [];
  for (const line of unfold(lines)) {
    if (line.trim() === '') continue;
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const [nameWithGroup, ...params] = line.slice(0, colon).split(';');
    const dot = nameWithGroup.lastIndexOf('.');
    const name = nameWithGroup.slice(dot + 1).toUpperCase();
    const group = dot >= 0 ? nameWithGroup.slice(0, dot + 1) : '';
    let value = line.slice(colon + 1);
    if (name === 'BEGIN' || name === 'END') {
      out.push(`${name}:${value.trim()}`);
      continue;
    }
    if (name === 'VERSION') {
      out.push('VERSION:3.0');
      continue;
    }
    if (DROPPED.has(name)) continue;
    let quoted = false;
    let charset = '';
    const types: string[] = [];
    for (const param of params) {
      const eq = param.indexOf('=');
      const key = (eq < 0 ? '' : param.slice(0, eq)).trim().toUpperCase();
      const val = (eq < 0 ? param : param.slice(eq + 1)).trim();
      if (key === 'ENCODING' || (key === '' && /^(QUOTED-PRINTABLE|BASE64|B|8BIT|7BIT)$/i.test(val))) {
        if (/^QUOTED-PRINTABLE$/i.test(val)) quoted = true;
      } else if (key === 'CHARSET') {
        charset = val;
      } else if (key === '' || key === 'TYPE') {
        // Only plain words: anything else would only confuse the 3.0 reader.
        for (const t of val.split(',')) if (/^[A-Za-z0-9-]+$/.test(t)) types.push(t.toUpperCase());
      }
    }
    if (quoted) value = decodeCharset(decodeQuotedPrintable(value), charset);
    const typeParam = types.length > 0 ? `;TYPE=${types.join(',')}` : '';
    out.push(`${group}${name}${typeParam}:${toThreeValue(name, value)}`);
  }
  return out.join('\r\n');
}
