// Plain rules of the backup section, kept apart from the screen so they can
// be tested alone.

// The master password's rule: at least 4 characters (not UTF-16 units).
export const MIN_BACKUP_PASSWORD_CHARACTERS = 4;

export function backupPasswordProblem(password: string, again: string): string | null {
  if (Array.from(password).length < MIN_BACKUP_PASSWORD_CHARACTERS) return '备份密码至少需要 4 个字符';
  if (password !== again) return '两次输入的备份密码不一致';
  return null;
}

const two = (n: number) => String(n).padStart(2, '0');

// The second names where the current data goes first: the backups folder
// in the data folder (as the core reports it), under the name the restore
// gives it, with today's date and the time of the restore.
export function restoreQuestions(dataFolder: string | null, now: Date): string[] {
  const day = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  const folder = dataFolder === null ? '数据目录' : `数据目录 ${dataFolder.replace(/\/$/, '')} `;
  return [
    '恢复将替换当前所有数据，确定继续？',
    `再次确认：当前数据将被备份中的数据替换（替换前自动备份到${folder}下的 backups 文件夹，文件名为 before-restore-${day}-恢复时的时分秒.age）`,
  ];
}

// Every question must be answered OK before anything is sent.
export function confirmRestore(questions: readonly string[], confirm: (question: string) => boolean): boolean {
  return questions.every((question) => confirm(question));
}

// When the backup was made: the time in its file name as we write it
// (kinloom-backup-YYYYMMDD-HHMMSS.age, before-restore-...), else the file's
// modification time. Shown as "YYYY-MM-DD HH:MM:SS", local time.
export function backupTime(file: { name: string; lastModified: number }): string {
  const named = /(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})/.exec(file.name);
  if (named) return `${named[1]}-${named[2]}-${named[3]} ${named[4]}:${named[5]}:${named[6]}`;
  const d = new Date(file.lastModified);
  return (
    `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
    `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`
  );
}

// Base64 of a chunk of the file, built in slices so no call takes too many arguments.
export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}
