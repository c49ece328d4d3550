import { useEffect, useState } from 'preact/hooks';
import type { BackupCounts } from '../../api/commands';
import { errorText } from '../../store/appStore';
import {
  createBackup,
  dataFolder,
  discardUploadedBackup,
  inspectUploadedBackup,
  restoreUploadedBackup,
  uploadBackup,
} from './backupActions';
import { backupPasswordProblem, backupTime, confirmRestore, restoreQuestions } from './backupRules';
import './backup.css';

type Mode = 'idle' | 'create' | 'restore';

interface Preview {
  counts: BackupCounts;
  time: string;
}

// The settings page's "备份与恢复": a full encrypted backup into Downloads,
// and a restore from a chosen backup file after a preview and two questions.
export function BackupSection() {
  const [mode, setMode] = useState<Mode>('idle');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [password, setPassword] = useState('');
  const [again, setAgain] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);

  // Leaving the restore form (cancel, the other button, another page) drops
  // whatever file was handed to the host for it.
  useEffect(() => {
    if (mode !== 'restore') return undefined;
    return () => {
      discardUploadedBackup().catch(() => undefined);
    };
  }, [mode]);

  const open = (next: Mode) => {
    setMode(next);
    setPassword('');
    setAgain('');
    setFile(null);
    setPreview(null);
    setError(null);
    setMessage(null);
  };

  const work = async (task: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await task();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const save = () => {
    const problem = backupPasswordProblem(password, again);
    if (problem) {
      setError(problem);
      return;
    }
    void work(async () => {
      const name = await createBackup(password);
      open('idle');
      setMessage(`备份已保存：${name}`);
    });
  };

  const inspect = () => {
    if (!file) {
      setError('请选择备份文件');
      return;
    }
    void work(async () => {
      await uploadBackup(file);
      const counts = await inspectUploadedBackup(password);
      setPreview({ counts, time: backupTime(file) });
    });
  };

  const restore = async () => {
    const questions = restoreQuestions(await dataFolder(), new Date());
    if (!confirmRestore(questions, (q) => window.confirm(q))) return;
    void work(async () => {
      try {
        await restoreUploadedBackup(password);
      } catch (e) {
        // The host has dropped the file: the next try reads it again.
        setPreview(null);
        throw e;
      }
    });
  };

  return (
    <section class="backup-section">
      <h3 class="backup-title">备份与恢复</h3>
      <p class="backup-hint">备份包含全部数据，用备份密码加密，也能用标准的 age 工具打开。</p>
      <div class="backup-buttons">
        <button type="button" class="backup-create" disabled={busy} onClick={() => open('create')}>
          创建备份
        </button>
        <button type="button" class="backup-restore" disabled={busy} onClick={() => open('restore')}>
          从备份恢复
        </button>
      </div>

      {mode === 'create' && (
        <div class="backup-form">
          <label>
            <span class="backup-label">备份密码</span>
            <input
              class="field"
              type="password"
              name="backup_password"
              value={password}
              onInput={(e) => setPassword(e.currentTarget.value)}
            />
          </label>
          <label>
            <span class="backup-label">再次输入备份密码</span>
            <input
              class="field"
              type="password"
              name="backup_password_again"
              value={again}
              onInput={(e) => setAgain(e.currentTarget.value)}
            />
          </label>
          <p class="backup-note">至少 4 个字符。可以沿用主密码，也可以另设一个；恢复时需要输入它。</p>
          <div class="backup-actions">
            <button type="button" class="button-cancel" disabled={busy} onClick={() => open('idle')}>
              取消
            </button>
            <button type="button" class="backup-confirm" disabled={busy} onClick={save}>
              {busy ? '正在备份…' : '保存备份'}
            </button>
          </div>
        </div>
      )}

      {mode === 'restore' && (
        <div class="backup-form">
          <label>
            <span class="backup-label">备份文件（.age）</span>
            <input
              class="field"
              type="file"
              name="backup_file"
              accept=".age"
              onChange={(e) => {
                setFile(e.currentTarget.files?.[0] ?? null);
                setPreview(null);
              }}
            />
          </label>
          <label>
            <span class="backup-label">备份密码</span>
            <input
              class="field"
              type="password"
              name="restore_password"
              value={password}
              onInput={(e) => {
                setPassword(e.currentTarget.value);
                setPreview(null);
              }}
            />
          </label>
          {preview ? (
            <div class="backup-preview">
              <div class="backup-preview-time">备份时间：{preview.time}</div>
              <div class="backup-preview-counts">
                联系人 {preview.counts.contacts} 位 · 关系 {preview.counts.relations} 条 · 互动{' '}
                {preview.counts.interactions} 条
              </div>
            </div>
          ) : null}
          <div class="backup-actions">
            <button type="button" class="button-cancel" disabled={busy} onClick={() => open('idle')}>
              取消
            </button>
            {preview ? (
              <button type="button" class="backup-restore-confirm" disabled={busy} onClick={() => void restore()}>
                {busy ? '正在恢复…' : '恢复此备份'}
              </button>
            ) : (
              <button type="button" class="backup-inspect" disabled={busy} onClick={inspect}>
                {busy ? '正在读取…' : '查看备份内容'}
              </button>
            )}
          </div>
        </div>
      )}

      {message ? <p class="backup-message">{message}</p> : null}
      {error ? <p class="backup-error">{error}</p> : null}
    </section>
  );
}
