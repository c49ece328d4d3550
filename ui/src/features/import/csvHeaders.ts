import type { DraftField } from './contactDraft';

// What a CSV column can be taken as: a contact field, half of a name that
// comes in parts, or nothing.
export type ColumnTarget = DraftField | 'given' | 'family' | 'skip';

export const TARGET_LABELS: Record<ColumnTarget, string> = {
  name: '姓名',
  given: '名',
  family: '姓',
  phone: '电话',
  email: '邮箱',
  company: '公司',
  position: '职位',
  tags: '标签',
  notes: '备注',
  skip: '不导入',
};

export const TARGET_ORDER: ColumnTarget[] = [
  'skip',
  'name',
  'family',
  'given',
  'phone',
  'email',
  'company',
  'position',
  'tags',
  'notes',
];

// The headers of Google Contacts and Outlook exports, in English and
// Chinese, and the plain ones people write by hand; compared lower-cased.
const KNOWN: Record<Exclude<ColumnTarget, 'skip'>, string[]> = {
  name: ['name', 'full name', 'display name', '姓名', '名字', '全名', '显示名称'],
  given: ['first name', 'given name', '名'],
  family: ['last name', 'family name', 'surname', '姓'],
  phone: [
    'phone',
    'phone 1 - value',
    'mobile phone',
    'mobile',
    'primary phone',
    'business phone',
    'home phone',
    '手机',
    '电话',
    '移动电话',
    '手机号',
    '电话号码',
    '商务电话',
    '住宅电话',
    '主要电话',
  ],
  email: [
    'email',
    'e-mail',
    'email address',
    'e-mail address',
    'e-mail 1 - value',
    'email 1 - value',
    '电子邮件地址',
    '电子邮件',
    '邮箱',
  ],
  company: ['company', 'organization', 'organization name', 'organization 1 - name', '公司', '单位'],
  position: ['title', 'job title', 'organization title', 'organization 1 - title', '职务', '职位'],
  tags: ['labels', 'group membership', 'categories', 'tags', '分组', '标签', '类别'],
  notes: ['notes', 'note', '备注', '附注'],
};

const BY_HEADER = new Map<string, ColumnTarget>(
  Object.entries(KNOWN).flatMap(([target, headers]) => headers.map((h) => [h, target as ColumnTarget])),
);

export function targetOfHeader(header: string): ColumnTarget {
  return BY_HEADER.get(header.trim().toLowerCase()) ?? 'skip';
}

export function mapHeaders(headers: string[]): ColumnTarget[] {
  return headers.map(targetOfHeader);
}
