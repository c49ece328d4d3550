// The requests of the screen of a store file the start could not use; the
// host answers them itself, there being no store open.
import { call } from '../../api/commandClient';

// Renames the file aside and starts a new notebook in its place.
export async function setStoreAside(): Promise<string> {
  const { setAside } = await call('set_store_aside');
  return setAside;
}

// Renames the file aside and restores the handed-over backup in its place;
// on failure the file is back where it was.
export async function restoreInstead(passphrase: string): Promise<void> {
  await call('restore_uploaded_backup', { passphrase });
}
