// Every core command's arguments and reply, as the core's command table
// describes them (generated.ts); `call` is typed from it.
import type { Commands } from './generated';

export type { Commands } from './generated';
export type { BackupCounts } from './types';

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]['args'];
export type ReplyOf<K extends CommandName> = Commands[K]['reply'];
