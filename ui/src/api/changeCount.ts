// How many commands sent so far may have changed what a list shows. The core
// answers in order, so a read sent after the last of them answers what a read
// sent now would: the store hands that answer to a second asker.
import type { CommandName } from './commands';
import { READ_COMMANDS } from './generated';

// Commands that change no record, as the core's table marks them. Any
// other, a new one included, counts as a change.
const READS: ReadonlySet<CommandName> = new Set<CommandName>(READ_COMMANDS);

let changes = 0;

export function noteSent(name: CommandName): void {
  if (!READS.has(name)) changes++;
}

export function changesSent(): number {
  return changes;
}
