import type { Contact, Relation } from '../../api/types';
import { UNKNOWN_NAME } from '../../components';

export interface RelationLine {
  id: string;
  // Left to right as read: "张三 → 同事 → 李四".
  fromName: string;
  type: string;
  toName: string;
  // The other person, whose name is the link.
  otherId: string;
  outgoing: boolean;
}

// A person's relations in both directions: theirs first, then those to them.
export function relationLines(
  personId: string,
  relations: readonly Relation[],
  names: ReadonlyMap<string, string>,
): RelationLine[] {
  const name = (id: string) => names.get(id) ?? UNKNOWN_NAME;
  const line = (r: Relation, outgoing: boolean): RelationLine => ({
    id: r.id,
    fromName: name(r.from_contact_id),
    type: r.label !== undefined && r.label !== '' ? `${r.relation_type}（${r.label}）` : r.relation_type,
    toName: name(r.to_contact_id),
    otherId: outgoing ? r.to_contact_id : r.from_contact_id,
    outgoing,
  });
  return [
    ...relations.filter((r) => r.from_contact_id === personId).map((r) => line(r, true)),
    ...relations.filter((r) => r.to_contact_id === personId && r.from_contact_id !== personId).map((r) => line(r, false)),
  ];
}

export function contactNames(contacts: readonly Pick<Contact, 'id' | 'name'>[]): Map<string, string> {
  return new Map(contacts.map((c) => [c.id, c.name]));
}

// The fields shown under the name, those filled in only.
export function personFields(c: Contact): { label: string; value: string }[] {
  return [
    { label: '电话', value: c.phone },
    { label: '邮箱', value: c.email },
    { label: '公司', value: c.company },
    { label: '职位', value: c.position },
  ].filter((f) => f.value !== '');
}
