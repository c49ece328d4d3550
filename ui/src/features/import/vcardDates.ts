import type { SaveContactDateRequest } from '../../api/reminderTypes';

// Remembered dates in a vCard, both ways.
//
// A Gregorian 生日 goes out as BDAY and a Gregorian 纪念日 as ANNIVERSARY (one
// each, as vCard allows), "1990-08-15" with the year and "--0815" without,
// which other programs read. Every other date, lunar ones and other labels
// included, goes out as Kinloom's own property, which other programs keep
// or drop:
//
//   X-KINLOOM-DATE;X-CALENDAR=<calendar>;X-LABEL=<label>:<date>
//
// <calendar> is "gregorian", "lunar", or "lunar-leap" (a date in the leap
// month of that number); <date> is written as for BDAY, month and day
// being the lunar ones for a lunar date; <label> is quoted when it holds
// ":", ";" or ",". Parameters, not a structured value: address-book servers
// escape a ";" inside a value. On the way in, BDAY reads as 生日,
// ANNIVERSARY (and X-ANNIVERSARY, X-MS-ANNIVERSARY, X-EVOLUTION-ANNIVERSARY
// and Apple's X-ABDATE labelled _$!<Anniversary>!$_, which other writers use)
// as 纪念日, and X-KINLOOM-DATE as written, or in the older value form
// "<calendar>;<date>;<label>", its semicolons escaped or not.

export type DraftDate = Omit<SaveContactDateRequest, 'id' | 'contact_id' | 'year'> & { year: number | null };

export const BIRTHDAY_LABEL = '生日';
export const ANNIVERSARY_LABEL = '纪念日';
const OWN_PROPERTY = 'X-KINLOOM-DATE';

const pad = (n: number, width: number) => String(n).padStart(width, '0');

function dateValue(d: DraftDate): string {
  const monthDay = pad(d.month, 2) + (d.year === null ? '' : '-') + pad(d.day, 2);
  return d.year === null ? `--${monthDay}` : `${pad(d.year, 4)}-${monthDay}`;
}

// A parameter value: no quotes or line breaks inside, quoted when it holds ":", ";" or ",".
function paramValue(text: string): string {
  const plain = text.replace(/["\r\n]/g, '');
  return /[:;,]/.test(plain) ? `"${plain}"` : plain;
}

// The content lines (unfolded) for a contact's dates, in their order.
export function dateLines(dates: readonly DraftDate[]): string[] {
  const lines: string[] = [];
  let birthday = false;
  let anniversary = false;
  for (const d of dates) {
    if (!d.lunar && d.label === BIRTHDAY_LABEL && !birthday) {
      birthday = true;
      lines.push(`BDAY:${dateValue(d)}`);
    } else if (!d.lunar && d.label === ANNIVERSARY_LABEL && !anniversary) {
      anniversary = true;
      lines.push(`ANNIVERSARY:${dateValue(d)}`);
    } else {
      const calendar = !d.lunar ? 'gregorian' : d.leap_month ? 'lunar-leap' : 'lunar';
      lines.push(`${OWN_PROPERTY};X-CALENDAR=${calendar};X-LABEL=${paramValue(d.label)}:${dateValue(d)}`);
    }
  }
  return lines;
}

// "1990-08-15", "19900815", "--08-15", "--0815", a time after the date
// ignored; null for anything else.
export function parseDateValue(raw: string): { year: number | null; month: number; day: number } | null {
  const text = raw.trim().split('T')[0];
  let m = /^(\d{4})-?(\d{2})-?(\d{2})$/.exec(text);
  const parts = m ? { year: Number(m[1]), month: Number(m[2]), day: Number(m[3]) } : null;
  m = parts ? null : /^--(\d{2})-?(\d{2})$/.exec(text);
  const found = parts ?? (m ? { year: null, month: Number(m[1]), day: Number(m[2]) } : null);
  if (!found || found.month < 1 || found.month > 12 || found.day < 1 || found.day > 31) return null;
  return found;
}

// The unescaped pieces of a raw structured value, split at unescaped ";".
function pieces(raw: string): string[] {
  const out: string[] = [''];
  for (let i = 0; i < raw.length; i++) {
    const c = raw[i];
    if (c === '\\' && i + 1 < raw.length) {
      const next = raw[++i];
      out[out.length - 1] += next === 'n' || next === 'N' ? '\n' : next;
    } else if (c === ';') {
      out.push('');
    } else {
      out[out.length - 1] += c;
    }
  }
  return out;
}

// Names under which vendors write an anniversary.
const ANNIVERSARIES = new Set(['anniversary', 'x-anniversary', 'x-ms-anniversary', 'x-evolution-anniversary']);

// Apple's date with a label of its own (itemN.X-ABDATE beside
// itemN.X-ABLabel): its anniversary label, a known word, or the label as
// written.
function abDateLabel(label: string | undefined): string {
  const word = (label ?? '').trim();
  if (word === '' || /^anniversary$/i.test(word)) return ANNIVERSARY_LABEL;
  if (/^other$/i.test(word)) return '其他';
  return word;
}

// A date property: its lowercased name, parameters (keys lower-cased), raw
// value and, for Apple's dated items, the label of its group. Null when it
// is no date property; `unreadable` with the label when it is one whose
// value cannot be read (the import keeps the text in the notes).
export function readDateProperty(
  name: string,
  params: Record<string, unknown>,
  value: unknown,
  groupLabel?: string,
): DraftDate | { unreadable: string } | null {
  const raw = typeof value === 'string' ? value : value == null ? '' : String(value);
  if (name === 'bday' || ANNIVERSARIES.has(name) || name === 'x-abdate') {
    const label = name === 'bday' ? BIRTHDAY_LABEL : name === 'x-abdate' ? abDateLabel(groupLabel) : ANNIVERSARY_LABEL;
    const parsed = parseDateValue(raw);
    if (!parsed) return { unreadable: label };
    // Apple writes a year-less date with a stand-in year it names.
    const omitted = params['x-apple-omit-year'];
    const year = omitted !== undefined && String(omitted) === String(parsed.year) ? null : parsed.year;
    return { label, month: parsed.month, day: parsed.day, year, lunar: false, leap_month: false };
  }
  if (name !== OWN_PROPERTY.toLowerCase()) return null;
  const param = (key: string) => {
    const v = params[key];
    return Array.isArray(v) ? v.join(',') : v == null ? undefined : String(v);
  };
  const named = param('x-calendar');
  // The older form, "lunar;--0815;生日", and the same with "\;" as a server stores it.
  const [calendar, date = '', ...rest] =
    named !== undefined ? [named, raw, param('x-label') ?? ''] : pieces(raw.replace(/\\;/g, ';'));
  const label = rest.join(';').trim() || BIRTHDAY_LABEL;
  const parsed = parseDateValue(date);
  const kind = calendar.trim().toLowerCase();
  if (!parsed || !['gregorian', 'lunar', 'lunar-leap'].includes(kind)) return { unreadable: label };
  const lunar = kind !== 'gregorian';
  if (lunar && parsed.day > 30) return { unreadable: label };
  return { label, month: parsed.month, day: parsed.day, year: parsed.year, lunar, leap_month: kind === 'lunar-leap' };
}
