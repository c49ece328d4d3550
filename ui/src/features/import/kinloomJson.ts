import type { Contact, Interaction, Relation } from '../../api/types';

export interface ExportDocument {
  contacts: Contact[];
  relations: Relation[];
  interactions: Interaction[];
}

const NOT_EXPORT = '不是 Kinloom 导出的数据文件（应有 contacts、relations 和 interactions 三个列表）';

function isRecordList(value: unknown, keys: string[]): value is Record<string, unknown>[] {
  return (
    Array.isArray(value) &&
    value.every((item) => typeof item === 'object' && item !== null && keys.every((k) => typeof item[k] === 'string'))
  );
}

// The document export_data writes, read back as it was: every record with
// its id and times. Anything else is refused whole.
export function readExport(text: string): ExportDocument | { fatal: string } {
  let value: unknown;
  try {
    value = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text);
  } catch {
    return { fatal: '不是有效的 JSON 文件' };
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return { fatal: NOT_EXPORT };
  const doc = value as Record<string, unknown>;
  if (
    !isRecordList(doc.contacts, ['id', 'name']) ||
    !isRecordList(doc.relations, ['id', 'from_contact_id', 'to_contact_id']) ||
    !isRecordList(doc.interactions, ['id', 'contact_id'])
  ) {
    return { fatal: NOT_EXPORT };
  }
  return {
    contacts: doc.contacts as unknown as Contact[],
    relations: doc.relations as unknown as Relation[],
    interactions: doc.interactions as unknown as Interaction[],
  };
}
