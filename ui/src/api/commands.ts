// Every core command's arguments and reply, as the core's command table
// describes them (generated.ts); `call` is typed from it.
import type { Commands as CoreCommands } from './generated';

export type { BackupCounts } from './types';

// The host's own answers after a start that could not open the store file,
// when there is no core to ask: why, and the way out besides a restore (the
// file renamed, a new notebook begun).
interface StoreRefusalCommands {
  get_store_refusal: { args: Record<string, never>; reply: StoreRefusal | null };
  set_store_aside: { args: Record<string, never>; reply: { setAside: string } };
}

export interface StoreRefusal {
  reason: string;
  file: string;
}

export type Commands = CoreCommands & StoreRefusalCommands;
export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]['args'];
export type ReplyOf<K extends CommandName> = Commands[K]['reply'];
