import type { StoreRefusal } from '../../api/commands';
import { errorText } from '../../store/appStore';
import { restoreInstead, setStoreAside } from './refusedStoreActions';
import './auth.css';

export interface RefusedStoreActions {
  // Hands the chosen backup file to the host (the backup feature's upload).
  upload: (file: Blob) => Promise<void>;
  // After either way out: the start goes on as with any other store.
  started: () => void;
}

const CARD =
  '<div class="auth-backdrop"><div class="auth-card refused-card"><div class="auth-header">' +
  '<h1 class="auth-title">无法打开笔记本</h1><p class="auth-subtitle refused-reason"></p></div>' +
  '<p class="refused-text">可以从备份恢复笔记本；也可以把这个数据文件改名另存（不会删除），然后新建一个笔记本。</p>' +
  '<div class="refused-section"><input class="field refused-file" type="file" accept=".age" aria-label="备份文件">' +
  '<input class="field refused-passphrase" type="password" placeholder="备份密码" aria-label="备份密码">' +
  '<button type="button" class="auth-submit refused-restore">从备份恢复</button></div>' +
  '<div class="refused-section"><p class="refused-text refused-aside-text"></p>' +
  '<button type="button" class="auth-submit refused-aside">另存旧文件并新建笔记本</button></div></div></div>';

// The screen of a start that could not open the store file: the reason, and
// the two ways out. The old file is never deleted: a restore and a new
// notebook both rename it first (the host does), and a failed restore puts
// it back.
export function mountRefusedStore(container: HTMLElement, refusal: StoreRefusal, actions: RefusedStoreActions) {
  const template = document.createElement('template');
  template.innerHTML = CARD;
  const backdrop = template.content.firstElementChild as HTMLElement;
  const header = backdrop.querySelector('.auth-header')!;
  backdrop.querySelector('.refused-reason')!.textContent = `数据文件 ${refusal.file} 无法使用：${refusal.reason}`;
  backdrop.querySelector('.refused-aside-text')!.textContent =
    `原文件将改名为 ${refusal.file}.set-aside-日期时间，留在数据文件夹中。`;
  const file = backdrop.querySelector<HTMLInputElement>('.refused-file')!;
  const passphrase = backdrop.querySelector<HTMLInputElement>('.refused-passphrase')!;
  const buttons = [...backdrop.querySelectorAll<HTMLButtonElement>('button')];

  const errorBox = document.createElement('div');
  errorBox.className = 'auth-error';
  errorBox.setAttribute('role', 'alert');
  const showError = (text: string | null) => {
    if (text === null) return errorBox.remove();
    errorBox.textContent = text;
    if (!errorBox.isConnected) header.after(errorBox);
  };

  // One way out at a time; the buttons wait for its answer.
  const attempt = async (work: () => Promise<unknown>) => {
    showError(null);
    for (const b of buttons) b.disabled = true;
    try {
      await work();
      actions.started();
    } catch (e) {
      showError(errorText(e));
    } finally {
      for (const b of buttons) b.disabled = false;
    }
  };

  backdrop.querySelector('.refused-restore')!.addEventListener('click', () => {
    const chosen = file.files?.[0];
    if (!chosen) return showError('请先选择备份文件');
    void attempt(async () => {
      await actions.upload(chosen);
      await restoreInstead(passphrase.value);
    });
  });
  backdrop.querySelector('.refused-aside')!.addEventListener('click', () => void attempt(setStoreAside));

  container.append(backdrop);
  return () => backdrop.remove();
}
