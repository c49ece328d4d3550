// The request of the screen of a store file the start could not use; the
// host answers it itself, there being no store open.
import { call } from '../../api/commandClient';

// Renames the file aside and starts a new notebook in its place.
export async function setStoreAside(): Promise<string> {
  const { setAside } = await call('set_store_aside');
  return setAside;
}
