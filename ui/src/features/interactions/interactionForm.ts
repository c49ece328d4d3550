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

// An emptied date input is sent as empty text, as the user left it.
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

