// The core's records for remembered dates, cadences and reminders.

export interface ContactDate {
  id: string;
  contact_id: string;
  label: string;
  month: number;
  day: number;
  year: number | null;
  lunar: boolean;
  leap_month: boolean;
}

export interface SaveContactDateRequest {
  id?: string;
  contact_id: string;
  label: string;
  month: number;
  day: number;
  year?: number | null;
  lunar: boolean;
  leap_month: boolean;
}

export interface TagCadence {
  tag: string;
  days: number;
}

export interface ContactCadence {
  days: number | null;
  tag_days: number | null;
  due_date: string | null;
}

export interface KeepInTouch {
  contact_id: string;
  name: string;
  due_date: string;
  days_overdue: number;
}

export interface UpcomingDate {
  contact_id: string;
  name: string;
  label: string;
  date: string;
  years: number | null;
  in_days: number;
}

export interface Reminders {
  keep_in_touch: KeepInTouch[];
  upcoming: UpcomingDate[];
}

export interface ContactTimeline<I> {
  total: number;
  page: number;
  page_size: number;
  interactions: I[];
}
