import { type ContactDraft, draftLabel, emptyDraft, joinName, nameOf, tagsFrom } from './contactDraft';
import { addressText, cleanLabel, NOTE_WHAT, noteLine, typeLabel } from './noteLabels';
import { encodedValue, joinSoftBreaks } from './vcard21';
import { type DraftDate, readDateProperty } from './vcardDates';
import { logicalLines, parseProperty, splitValue, unescapeText, type VProperty } from './vcardSyntax';

// One card's content lines, BEGIN:VCARD to END:VCARD (both left out), its
// place among the file's cards (from 1) and the line it starts on.
export interface RawCard {
  index: number;
  line: number;
  lines: string[];
  closed: boolean;
}

const AGENT = /^(?:[A-Za-z0-9_-]+\.)?AGENT(?:;[^:]*)?:(.*)$/i;

// Cuts a file into cards at their BEGIN and END lines, so one bad card
// spoils only itself. A card inside another (a 2.1 AGENT, written on the
// lines after "AGENT:", or a 3.0 one escaped into its value) is a card of
// its own, and its parent goes on after it.
export function splitCards(text: string): RawCard[] {
  const cards: RawCard[] = [];
  const open: RawCard[] = [];
  const lines = joinSoftBreaks(logicalLines(text));
  const start = (line: number, nested: boolean) => {
    // Without an AGENT before it, a BEGIN inside a card means that card never ended.
    if (!nested) open.length = 0;
    const card: RawCard = { index: cards.length + 1, line, lines: [], closed: false };
    cards.push(card);
    open.push(card);
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const upper = line.trim().toUpperCase();
    const top = open[open.length - 1];
    if (upper === 'BEGIN:VCARD') {
      start(i + 1, top !== undefined && AGENT.test(top.lines[top.lines.length - 1] ?? ''));
      continue;
    }
    if (!top) continue;
    if (upper === 'END:VCARD') {
      top.closed = true;
      open.pop();
      continue;
    }
    const agent = AGENT.exec(line);
    if (agent && /^BEGIN:VCARD\s*$/i.test(agent[1].trim())) {
      top.lines.push('AGENT:');
      start(i + 1, true);
      continue;
    }
    if (agent && /^BEGIN:VCARD/i.test(agent[1].trim())) {
      for (const inner of splitCards(unescapeText(agent[1]))) {
        cards.push({ ...inner, index: cards.length + 1, line: i + 1 });
      }
      continue;
    }
    top.lines.push(line);
  }
  return cards;
}

interface Valued {
  value: string;
  label: string;
  preferred: boolean;
}

const IM_PROPERTIES: Record<string, string> = {
  'X-AIM': 'AIM',
  'X-ICQ': 'ICQ',
  'X-JABBER': 'Jabber',
  'X-MSN': 'MSN',
  'X-YAHOO': 'Yahoo',
  'X-SKYPE': 'Skype',
  'X-SKYPE-USERNAME': 'Skype',
  'X-QQ': 'QQ',
  'X-WECHAT': '微信',
  'X-GADUGADU': 'Gadu-Gadu',
  'X-GOOGLE-TALK': 'Google Talk',
  'X-GROUPWISE': 'GroupWise',
};

// Android's relation types by number (0 is a label of the person's own).
const ANDROID_RELATIONS: Record<string, string> = {
  '1': '助理',
  '2': '兄弟',
  '3': '子女',
  '4': '伴侣',
  '5': '父亲',
  '6': '朋友',
  '7': '上司',
  '8': '母亲',
  '9': '父母',
  '10': '伴侣',
  '11': '介绍人',
  '12': '亲戚',
  '13': '姐妹',
  '14': '配偶',
};

// vCard 4.0 may write a number as a tel: address.
const plainPhone = (value: string) => value.replace(/^tel:/i, '');

// The first preferred value wins (else the first); the others go to the notes.
function pick(values: Valued[], what: string, notes: string[]): string {
  const filled = values.filter((v) => v.value !== '');
  if (filled.length === 0) return '';
  const chosen = filled.find((v) => v.preferred) ?? filled[0];
  for (const v of filled) if (v !== chosen) notes.push(noteLine(what, v.label, v.value));
  return chosen.value;
}

function imOf(p: VProperty, value: string): { service: string; handle: string } {
  const scheme = /^([a-z][a-z0-9+.-]*):(.*)$/i.exec(value);
  const service = p.params['x-service-type'] ?? IM_PROPERTIES[p.name] ?? (scheme ? scheme[1] : '');
  return { service, handle: scheme && p.name === 'IMPP' ? scheme[2].replace(/^\/\//, '') : value };
}

// A card's properties as a contact. Every property the notebook has no field
// for that a person would miss goes to the notes; a property that cannot be
// read is skipped, never the card.
export function cardToDraft(props: readonly VProperty[]): ContactDraft {
  const groupLabels = new Map<string, string>();
  for (const p of props) {
    if (p.name === 'X-ABLABEL' && p.group !== '') groupLabels.set(p.group, cleanLabel(unescapeText(p.value)));
  }
  const labelOf = (p: VProperty, what: string) => {
    const written = groupLabels.get(p.group);
    return typeLabel(written !== undefined && p.group !== '' ? [written] : p.types, what);
  };
  const draft = emptyDraft();
  let fn = '';
  let nName = '';
  const phones: Valued[] = [];
  const emails: Valued[] = [];
  const titles: string[] = [];
  const tags: string[] = [];
  const notes: string[] = [];
  const extra: Record<
    'nickname' | 'department' | 'role' | 'address' | 'label' | 'url' | 'im' | 'related' | 'dates',
    string[]
  > = {
    nickname: [],
    department: [],
    role: [],
    address: [],
    label: [],
    url: [],
    im: [],
    related: [],
    dates: [],
  };
  const dates: DraftDate[] = [];
  let company: string | null = null;
  for (const p of props) {
    const value = encodedValue(p);
    if (value === null) continue;
    const text = () => unescapeText(value).replace(/\r\n?/g, '\n').trim();
    const preferred = p.types.includes('pref') || p.params.pref !== undefined;
    switch (p.name) {
      case 'FN':
        if (fn === '') fn = text();
        break;
      case 'N':
        if (nName === '') {
          const [family = '', given = '', middle = ''] = splitValue(value, ';');
          nName = joinName(family, [given, middle].map((s) => s.trim()).filter((s) => s !== '').join(' '));
        }
        break;
      case 'TEL':
        phones.push({ value: plainPhone(text()), label: labelOf(p, NOTE_WHAT.phone), preferred });
        break;
      case 'EMAIL':
        emails.push({ value: text().replace(/^mailto:/i, ''), label: labelOf(p, NOTE_WHAT.email), preferred });
        break;
      case 'ORG': {
        const [first = '', ...rest] = splitValue(value, ';').map((s) => s.trim());
        const department = rest.filter((s) => s !== '').join(' / ');
        if (company === null) company = first;
        else if (first !== '') extra.department.push(noteLine('公司', '', first));
        if (department !== '') extra.department.push(noteLine(NOTE_WHAT.department, '', department));
        break;
      }
      case 'TITLE':
        if (text() !== '') titles.push(text());
        break;
      case 'ROLE':
        if (text() !== '') extra.role.push(noteLine(NOTE_WHAT.role, '', text()));
        break;
      case 'NICKNAME': {
        const names = splitValue(value, ',').map((s) => s.trim()).filter((s) => s !== '');
        if (names.length > 0) extra.nickname.push(noteLine(NOTE_WHAT.nickname, '', names.join(', ')));
        break;
      }
      case 'CATEGORIES':
        tags.push(unescapeText(value));
        break;
      case 'NOTE':
        if (text() !== '') notes.push(text());
        break;
      case 'ADR': {
        const [box = '', extended = '', street = '', city = '', region = '', code = '', country = ''] = splitValue(
          value,
          ';',
        );
        const address = addressText([street, extended, box, city, region, code, country]);
        if (address !== '') extra.address.push(noteLine(NOTE_WHAT.address, labelOf(p, NOTE_WHAT.address), address));
        break;
      }
      // A formatted address: kept where the card has no ADR.
      case 'LABEL':
        if (text() !== '') extra.label.push(noteLine(NOTE_WHAT.address, labelOf(p, NOTE_WHAT.address), text()));
        break;
      case 'URL':
        if (text() !== '') extra.url.push(noteLine(NOTE_WHAT.url, labelOf(p, NOTE_WHAT.url), text()));
        break;
      case 'X-SOCIALPROFILE':
        if (text() !== '') extra.url.push(noteLine(NOTE_WHAT.social, typeLabel(p.types, NOTE_WHAT.social), text()));
        break;
      // Android's own rows: "vnd.android.cursor.item/<kind>;data1;data2;...".
      case 'X-ANDROID-CUSTOM': {
        const [kind = '', data1 = '', data2 = '', data3 = ''] = splitValue(value, ';').map((v) => v.trim());
        if (data1 === '') break;
        if (kind.endsWith('/nickname')) extra.nickname.push(noteLine(NOTE_WHAT.nickname, '', data1));
        else if (kind.endsWith('/relation'))
          extra.related.push(noteLine(NOTE_WHAT.related, data2 === '0' ? data3 : (ANDROID_RELATIONS[data2] ?? ''), data1));
        else if (kind.endsWith('/contact_event')) {
          const label = data2 === '1' ? 'anniversary' : data2 === '3' ? 'bday' : '';
          const read = label ? readDateProperty(label, {}, data1) : readDateProperty('x-abdate', {}, data1, data3 || '其他');
          if (read && 'unreadable' in read) extra.dates.push(noteLine(read.unreadable, '', data1));
          else if (read) dates.push(read);
        }
        break;
      }
      case 'RELATED':
      case 'X-ABRELATEDNAMES':
        if (text() !== '') extra.related.push(noteLine(NOTE_WHAT.related, labelOf(p, NOTE_WHAT.related), text()));
        break;
      default: {
        if (p.name === 'IMPP' || p.name in IM_PROPERTIES) {
          const { service, handle } = imOf(p, text());
          if (handle !== '') extra.im.push(noteLine(NOTE_WHAT.im, service, handle));
          break;
        }
        const read = readDateProperty(p.name.toLowerCase(), p.params, value, groupLabels.get(p.group));
        if (read === null) break;
        if ('unreadable' in read) extra.dates.push(noteLine(read.unreadable, '', text()));
        else dates.push(read);
      }
    }
  }
  draft.phone = pick(phones, NOTE_WHAT.phone, notes);
  draft.email = pick(emails, NOTE_WHAT.email, notes);
  draft.company = company ?? '';
  draft.position = titles[0] ?? '';
  for (const t of titles.slice(1)) extra.role.unshift(noteLine(NOTE_WHAT.position, '', t));
  draft.name = nameOf(fn || nName, draft);
  draft.tags = tagsFrom(tags);
  if (dates.length > 0) draft.dates = dates;
  draft.notes = [
    ...notes,
    ...extra.nickname,
    ...extra.department,
    ...extra.role,
    ...(extra.address.length > 0 ? extra.address : extra.label),
    ...extra.url,
    ...extra.im,
    ...extra.related,
    ...extra.dates,
  ].join('\n');
  return draft;
}

export type CardResult = { draft: ContactDraft } | { problem: string; label: string };

export function readCard(card: RawCard): CardResult {
  const props: VProperty[] = [];
  for (const line of card.lines) {
    const p = parseProperty(line);
    if (p) props.push(p);
  }
  const draft = cardToDraft(props);
  if (!card.closed) return { problem: '名片没有结束（缺少 END:VCARD）', label: draftLabel(draft) };
  return { draft };
}
