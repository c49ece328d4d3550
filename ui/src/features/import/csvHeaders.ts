import type { DraftField } from './contactDraft';
import { NOTE_WHAT } from './noteLabels';

// What a CSV column can be taken as: a contact field, a piece of a name that
// comes in parts, a remembered date, or nothing.
export type ColumnTarget = DraftField | 'given' | 'middle' | 'family' | 'birthday' | 'anniversary' | 'skip';

export const TARGET_LABELS: Record<ColumnTarget, string> = {
  name: '姓名',
  given: '名',
  middle: '中间名',
  family: '姓',
  phone: '电话',
  email: '邮箱',
  company: '公司',
  position: '职位',
  tags: '标签',
  notes: '备注',
  birthday: '生日',
  anniversary: '纪念日',
  skip: '不导入',
};

export const TARGET_ORDER: ColumnTarget[] = [
  'skip',
  'name',
  'family',
  'given',
  'middle',
  'phone',
  'email',
  'company',
  'position',
  'tags',
  'notes',
  'birthday',
  'anniversary',
];

// The headers of Google Contacts and Outlook exports, in English and
// Chinese, and the plain ones people write by hand; compared lower-cased.
// Google's numbered columns ("Phone 2 - Value", "E-mail 3 - Value") are
// matched by their pattern below.
const KNOWN: Record<Exclude<ColumnTarget, 'skip'>, string[]> = {
  name: ['name', 'full name', 'display name', '姓名', '名字', '全名', '显示名称', '顯示名稱'],
  given: ['first name', 'given name', '名'],
  middle: ['middle name', 'additional name', '中间名'],
  family: ['last name', 'family name', 'surname', '姓'],
  phone: [
    'phone',
    'mobile phone',
    'mobile',
    'primary phone',
    'business phone',
    'business phone 2',
    'home phone',
    'home phone 2',
    'other phone',
    'car phone',
    'company main phone',
    'assistant\'s phone',
    'business fax',
    'home fax',
    'other fax',
    'pager',
    '手机',
    '电话',
    '移动电话',
    '手机号',
    '电话号码',
    '商务电话',
    '商务电话 2',
    '住宅电话',
    '住宅电话 2',
    '其他电话',
    '主要电话',
    '商务传真',
    '住宅传真',
    // Traditional Chinese (Taiwan, Hong Kong).
    '電話',
    '手機',
    '行動電話',
    '電話號碼',
    '商務電話',
    '住家電話',
  ],
  email: ['email', 'e-mail', 'email address', 'e-mail address', '电子邮件地址', '电子邮件', '邮箱', '电子邮件 2 地址', '电子邮件 3 地址', '電子郵件', '電子郵件地址', '郵箱', '電郵'],
  company: ['company', 'organization', 'organization name', 'organization 1 - name', '公司', '单位', '單位'],
  position: ['job title', 'organization title', 'organization 1 - title', '职务', '职位', '職稱', '職位', '職務'],
  tags: ['labels', 'group membership', 'categories', 'tags', '分组', '标签', '类别', '分組', '標籤', '類別'],
  notes: ['notes', 'note', '备注', '附注', '備註', '附註'],
  birthday: ['birthday', '生日', '出生日期'],
  anniversary: ['anniversary', '纪念日'],
};

const NUMBERED: [RegExp, ColumnTarget][] = [
  [/^phone \d+ - value$/, 'phone'],
  [/^e-?mail( \d+)?( - value| address)$/, 'email'],
  [/^event \d+ - value$/, 'anniversary'],
  [/^(address|website|im|relation) \d+ - (formatted|value)$/, 'notes'],
];

// Columns kept in the notes under a label of their own; a column a person
// maps to the notes by hand is labelled by its header, and the notes
// columns themselves by nothing.
const NOTE_LABELS: Record<string, string> = {
  nickname: NOTE_WHAT.nickname,
  昵称: NOTE_WHAT.nickname,
  暱稱: NOTE_WHAT.nickname,
  地址: NOTE_WHAT.address,
  住址: NOTE_WHAT.address,
  'web page': NOTE_WHAT.url,
  'personal web page': NOTE_WHAT.url,
  'business web page': `${NOTE_WHAT.url}（工作）`,
  网址: NOTE_WHAT.url,
  department: NOTE_WHAT.department,
  'organization 1 - department': NOTE_WHAT.department,
  部门: NOTE_WHAT.department,
  部門: NOTE_WHAT.department,
  title: NOTE_WHAT.title,
  suffix: NOTE_WHAT.title,
  称谓: NOTE_WHAT.title,
  后缀: NOTE_WHAT.title,
  网页: NOTE_WHAT.url,
  'organization 1 - job description': NOTE_WHAT.role,
  profession: '职业',
  'office location': '办公地点',
  spouse: '配偶',
  children: '子女',
  "manager's name": '上司',
  "assistant's name": '助理',
  hobby: '爱好',
  'im address': NOTE_WHAT.im,
};

const ADDRESS_PARTS = ['street', 'street 2', 'street 3', 'city', 'state', 'postal code', 'country/region', 'po box'];
const ADDRESS_PLACES: Record<string, string> = { home: '家庭', business: '工作', other: '其他' };
for (const [place, label] of Object.entries(ADDRESS_PLACES)) {
  for (const part of ADDRESS_PARTS) NOTE_LABELS[`${place} ${part}`] = `${NOTE_WHAT.address}（${label}）`;
}

// The label of a phone column's extra numbers.
const PHONE_LABELS: Record<string, string> = {
  'mobile phone': '手机',
  mobile: '手机',
  手机: '手机',
  移动电话: '手机',
  手机号: '手机',
  'business phone': '工作',
  'business phone 2': '工作',
  商务电话: '工作',
  '商务电话 2': '工作',
  'home phone': '住宅',
  'home phone 2': '住宅',
  住宅电话: '住宅',
  '住宅电话 2': '住宅',
  'other phone': '其他',
  其他电话: '其他',
  'primary phone': '主要',
  主要电话: '主要',
  'company main phone': '公司总机',
  'car phone': '车载',
  "assistant's phone": '助理',
  'business fax': '工作传真',
  商务传真: '工作传真',
  'home fax': '住宅传真',
  住宅传真: '住宅传真',
  'other fax': '传真',
  pager: '寻呼机',
};

// Chinese Outlook's address columns: "商务地址 街道", "住宅地址 邮政编码", ...
const CHINESE_ADDRESS = /^(商务|住宅|其他)地址/;
const CHINESE_PLACES: Record<string, string> = { 商务: '工作', 住宅: '家庭', 其他: '其他' };

const BY_HEADER = new Map<string, ColumnTarget>(
  Object.entries(KNOWN).flatMap(([target, headers]) => headers.map((h) => [h, target as ColumnTarget])),
);

const key = (header: string) => header.trim().toLowerCase();

export function targetOfHeader(header: string): ColumnTarget {
  const k = key(header);
  const known = BY_HEADER.get(k);
  if (known) return known;
  for (const [pattern, target] of NUMBERED) if (pattern.test(k)) return target;
  return k in NOTE_LABELS || CHINESE_ADDRESS.test(k) ? 'notes' : 'skip';
}

// Outlook's "Title" is the courtesy title (Mr., Dr.) beside its "Job Title";
// alone, a "Title" column is the position.
export function mapHeaders(headers: string[]): ColumnTarget[] {
  const hasJobTitle = headers.some((h) => key(h) === 'job title');
  return headers.map((h) => (key(h) === 'title' ? (hasJobTitle ? 'notes' : 'position') : targetOfHeader(h)));
}

// The label a column's value has in the notes: null for the notes columns
// themselves (their text goes in as it is).
const NUMBERED_NOTES: Record<string, string> = {
  address: NOTE_WHAT.address,
  website: NOTE_WHAT.url,
  im: NOTE_WHAT.im,
  relation: NOTE_WHAT.related,
};

export function noteLabelOf(header: string): string | null {
  const k = key(header);
  if (KNOWN.notes.includes(k)) return null;
  const numbered = /^(address|website|im|relation) \d+ - (formatted|value)$/.exec(k);
  if (numbered) return NUMBERED_NOTES[numbered[1]];
  const chinese = CHINESE_ADDRESS.exec(k);
  if (chinese) return `${NOTE_WHAT.address}（${CHINESE_PLACES[chinese[1]]}）`;
  return NOTE_LABELS[k] ?? header.trim();
}

export function phoneLabelOf(header: string): string {
  return PHONE_LABELS[key(header)] ?? '';
}

// Google's "Phone 2 - Value" takes its label from "Phone 2 - Type" in the same row.
export function typeColumnOf(header: string, headers: readonly string[]): number {
  const m = /^(.*\d+) - (value|formatted)$/i.exec(header.trim());
  if (!m) return -1;
  return headers.findIndex((h) => key(h) === `${m[1].toLowerCase()} - type`);
}
