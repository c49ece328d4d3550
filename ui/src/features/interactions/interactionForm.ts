import type { CreateInteractionRequest, Interaction, UpdateInteractionRequest } from '../../api/types';
import { INTERACTION_TYPES } from '../../api/types';
import { shownDate } from '../../components';

export { INTERACTION_TYPES };

export interface InteractionForm {
  contact_id: string;
  interaction_type: string;
  date: string;
  content: string;
}

// The user's own calendar day, as YYYY-MM-DD: in China at 00:30 it is
// already today, whatever the UTC date says.
export function localDate(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function initialInteractionForm(now: Date): InteractionForm {
  return { contact_id: '', interaction_type: INTERACTION_TYPES[0], date: localDate(now), content: '' };
}

// An edited interaction starts from what is stored, its date as the lists show it.
export function editInteractionForm(i: Interaction): InteractionForm {
  return { contact_id: i.contact_id, interaction_type: i.interaction_type, date: shownDate(i.date), content: i.content };
}

export function canSaveInteraction(form: Pick<InteractionForm, 'contact_id'>): boolean {
  return form.contact_id !== '';
}

// The form as sent; its date has been read as a day by the dialog.
export function interactionRequest(form: InteractionForm): CreateInteractionRequest {
  return {
    contact_id: form.contact_id,
    interaction_type: form.interaction_type,
    content: form.content,
    date: form.date,
  };
}

// The whole record as edited; a stored full timestamp is kept while its day is unchanged.
export function interactionEdit(i: Interaction, form: InteractionForm): UpdateInteractionRequest {
  return {
    id: i.id,
    contact_id: form.contact_id,
    interaction_type: form.interaction_type,
    content: form.content,
    date: form.date === shownDate(i.date) ? i.date : form.date,
  };
}

// What the list shows of how many: the unfiltered list holds the latest 50 of
// `total` (null: not known yet); a contact's list holds all of theirs.
export function shownCountText(shown: number, total: number | null): string {
  const n = (x: number) => x.toLocaleString('zh-CN');
  if (total === null || total <= shown) return `共 ${n(shown)} 条`;
  return `显示最近 ${n(shown)} 条，共 ${n(total)} 条`;
}
