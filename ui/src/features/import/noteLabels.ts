// What a contact has no field for goes to its notes, one line each with a
// Chinese label: "电话（工作）: …", "地址（家庭）: …", "网址: …". The same
// labels for a vCard's properties and a CSV's columns.

export const NOTE_WHAT = {
  phone: '电话',
  email: '邮箱',
  address: '地址',
  url: '网址',
  nickname: '昵称',
  department: '部门',
  role: '角色',
  position: '职位',
  im: '即时通讯',
  social: '社交账号',
  related: '关系',
  title: '称谓',
  middle: '中间名',
} as const;

// Type words and Apple's own labels ("_$!<Mobile>!$_"), lower-cased; an
// empty text says nothing worth a label.
const TYPE_LABELS: Record<string, string> = {
  cell: '手机',
  mobile: '手机',
  iphone: 'iPhone',
  home: '住宅',
  work: '工作',
  business: '工作',
  fax: '传真',
  homefax: '住宅传真',
  workfax: '工作传真',
  main: '主要',
  pager: '寻呼机',
  other: '其他',
  homepage: '主页',
  spouse: '配偶',
  child: '子女',
  mother: '母亲',
  father: '父亲',
  parent: '父母',
  brother: '兄弟',
  sister: '姐妹',
  friend: '朋友',
  partner: '伴侣',
  manager: '上司',
  assistant: '助理',
  school: '学校',
  internet: '',
  voice: '',
  pref: '',
  x400: '',
  dom: '',
  intl: '',
  postal: '',
  parcel: '',
};

// An address at home is the family's, an e-mail at home a personal one.
const ADDRESS_LABELS: Record<string, string> = { ...TYPE_LABELS, home: '家庭' };
const EMAIL_LABELS: Record<string, string> = { ...TYPE_LABELS, home: '个人' };

export function cleanLabel(label: string): string {
  const m = /^_\$!<(.*)>!\$_$/.exec(label.trim());
  return (m ? m[1] : label).trim();
}

// The label for a list of type words or one written label.
export function typeLabel(types: readonly string[], what: string = NOTE_WHAT.phone): string {
  const table = what === NOTE_WHAT.address ? ADDRESS_LABELS : what === NOTE_WHAT.email ? EMAIL_LABELS : TYPE_LABELS;
  const words: string[] = [];
  for (const t of types) {
    const clean = cleanLabel(t);
    const word = table[clean.toLowerCase()] ?? clean;
    if (word !== '' && !words.includes(word)) words.push(word);
  }
  return words.join('、');
}

export function noteLine(what: string, label: string, value: string): string {
  return `${label ? `${what}（${label}）` : what}: ${value.replace(/\s*[\r\n]+\s*/g, ' ').trim()}`;
}

// An address's pieces (street, city, region, postal code, country), the
// empty ones left out, on one line.
export function addressText(pieces: readonly string[]): string {
  return pieces
    .map((p) => p.replace(/\s*[\r\n]+\s*/g, ' ').trim())
    .filter((p) => p !== '')
    .join(', ');
}
