// Reads whose answers a single screen keeps for itself (the quick
// switcher's results, the dashboard's charts) rather than the shared state.
import { commandClient } from '../api/commandClient';
import type { Activity, SearchResults } from '../api/types';

export function searchAll(query: string): Promise<SearchResults> {
  return commandClient.call('search_all', { query });
}

// The empty query has the core read the notebook before the first keystroke.
export function warmSearch(): void {
  commandClient.call('search_all', { query: '' }).catch(() => {});
}

export function loadActivity(today: string): Promise<Activity> {
  return commandClient.call('get_activity', { today });
}
