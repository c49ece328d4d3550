// The backup section's requests. Backups go through the host, which picks
// every file path itself: the document asks for a backup in Downloads and
// hands a chosen backup file over in chunks, so even a large file never
// crosses the bridge as one string.
import { call } from '../../api/commandClient';
import type { BackupCounts } from '../../api/commands';
import { RESTORED_NOTICE, appStore, initialAppData } from '../../store/appStore';
import { toBase64 } from './backupRules';

export const UPLOAD_CHUNK_BYTES = 512 * 1024;

// The saved file's name in Downloads.
export async function createBackup(passphrase: string): Promise<string> {
  const { fileName } = await call('save_backup', { passphrase });
  return fileName;
}

export async function uploadBackup(file: Blob, chunkBytes = UPLOAD_CHUNK_BYTES): Promise<void> {
  await call('upload_backup_begin');
  for (let at = 0; at < file.size; at += chunkBytes) {
    const bytes = new Uint8Array(await file.slice(at, at + chunkBytes).arrayBuffer());
    await call('upload_backup_chunk', { data: toBase64(bytes) });
  }
}

// The host keeps a handed-over file only until the document is done with it.
export async function discardUploadedBackup(): Promise<void> {
  await call('upload_backup_discard');
}

export function inspectUploadedBackup(passphrase: string): Promise<BackupCounts> {
  return call('inspect_uploaded_backup', { passphrase });
}

// After a restore the core is locked and holds another notebook: nothing
// shown so far belongs to it, so the document starts over at the unlock screen.
export async function restoreUploadedBackup(passphrase: string): Promise<BackupCounts> {
  const counts = await call('restore_uploaded_backup', { passphrase });
  appStore.setState({ ...initialAppData(), loading: false, view: 'unlock', authNotice: RESTORED_NOTICE });
  return counts;
}

// Where the store lives, for the question before a restore; null when the
// core cannot say (the question then names it in words only).
export async function dataFolder(): Promise<string | null> {
  try {
    return await call('get_data_folder');
  } catch {
    return null;
  }
}
