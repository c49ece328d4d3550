import type { Contact, CreateRelationRequest, Relation, UpdateRelationRequest } from '../../api/types';
import { RELATION_TYPES } from '../../api/types';

export { RELATION_TYPES };

export interface RelationForm {
  from_contact_id: string;
  to_contact_id: string;
  relation_type: string;
  label: string;
  notes: string;
}

// The stored default is free text; only a type the selector can show is used,
// otherwise the selector would display one value while another is sent.
export function initialRelationType(defaultType: string | undefined): string {
  return defaultType !== undefined && (RELATION_TYPES as readonly string[]).includes(defaultType)
    ? defaultType
    : RELATION_TYPES[0];
}

export function initialRelationForm(defaultType: string | undefined): RelationForm {
  return {
    from_contact_id: '',
    to_contact_id: '',
    relation_type: initialRelationType(defaultType),
    label: '',
    notes: '',
  };
}

// Both ends chosen and distinct; A can be set to B's contact after B was chosen.
export function canSaveRelation(form: Pick<RelationForm, 'from_contact_id' | 'to_contact_id'>): boolean {
  return form.from_contact_id !== '' && form.to_contact_id !== '' && form.from_contact_id !== form.to_contact_id;
}

export function relationRequest(form: RelationForm): CreateRelationRequest {
  return {
    from_contact_id: form.from_contact_id,
    to_contact_id: form.to_contact_id,
    relation_type: form.relation_type,
    label: '',
    notes: form.notes,
  };
}

export function editRelationForm(r: Relation): RelationForm {
  return {
    from_contact_id: r.from_contact_id,
    to_contact_id: r.to_contact_id,
    relation_type: r.relation_type,
    label: r.label ?? '',
    notes: r.notes,
  };
}

// The whole record as edited; the label, which the dialog does not show, is kept.
export function relationEdit(r: Relation, form: RelationForm): Required<UpdateRelationRequest> {
  return {
    id: r.id,
    from_contact_id: form.from_contact_id,
    to_contact_id: form.to_contact_id,
    relation_type: form.relation_type,
    label: r.label ?? '',
    notes: form.notes,
  };
}

// B never offers the contact chosen as A; A's choices are never reduced.
export function toChoices<T extends Pick<Contact, 'id'>>(contacts: readonly T[], fromId: string): readonly T[] {
  return fromId === '' ? contacts : contacts.filter((c) => c.id !== fromId);
}
