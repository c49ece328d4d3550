// The document's own preferences (text by key, kept in the store), read and
// written for the features; a failure goes to the banner and the read
// answers none.
import { commandClient } from '../api/commandClient';
import { appStore, errorText } from './appStore';

export async function readPreferences(): Promise<Record<string, string>> {
  try {
    return await commandClient.call('get_preferences');
  } catch (e) {
    appStore.setState({ error: errorText(e) });
    return {};
  }
}

// Null removes the preference. Reports whether it was stored.
export async function writePreference(key: string, value: string | null): Promise<boolean> {
  try {
    await commandClient.call('set_preference', { key, value });
    return true;
  } catch (e) {
    appStore.setState({ error: errorText(e) });
    return false;
  }
}
