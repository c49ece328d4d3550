import { useEffect } from 'preact/hooks';
import { resetSyncStore, startSyncSchedule } from './addressBookSync';

// The address book's sync schedule, for as long as the main view is shown
// (that is, while unlocked).
export function useAddressBookSync(): void {
  useEffect(() => {
    const stop = startSyncSchedule();
    return () => {
      stop();
      resetSyncStore();
    };
  }, []);
}
