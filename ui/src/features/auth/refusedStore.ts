import type { StoreRefusal } from '../../api/commands';
import { errorText } from '../../store/appStore';
import { setStoreAside } from './refusedStoreActions';
import './auth.css';

export interface RefusedStoreActions {
  // After the way out: the start goes on as with a new store.
  started: () => void;
}

const CARD =
  '<div class="auth-backdrop"><div class="auth-card refused-card"><div class="auth-header">' +
  '<h1 class="auth-title">无法打开笔记本</h1><p class="auth-subtitle refused-reason"></p></div>' +
  '<p class="refused-text">可以把这个数据文件改名另存（不会删除），然后新建一个笔记本；设置主密码后，' +
  '可在「设置 → 备份与恢复」中从备份恢复。</p>' +
  '<div class="refused-section"><p class="refused-text refused-aside-text"></p>' +
  '<button type="button" class="auth-submit refused-aside">另存旧文件并新建笔记本</button></div></div></div>';

// The screen of a start that could not open the store file: the reason, and
// the way out. The old file is never deleted: the host renames it first.
export function mountRefusedStore(container: HTMLElement, refusal: StoreRefusal, actions: RefusedStoreActions) {
  const template = document.createElement('template');
  template.innerHTML = CARD;
  const backdrop = template.content.firstElementChild as HTMLElement;
  const header = backdrop.querySelector('.auth-header')!;
  backdrop.querySelector('.refused-reason')!.textContent = `数据文件 ${refusal.file} 无法使用：${refusal.reason}`;
  backdrop.querySelector('.refused-aside-text')!.textContent =
    `原文件将改名为 ${refusal.file}.set-aside-日期时间，留在数据文件夹中。`;
  const button = backdrop.querySelector<HTMLButtonElement>('.refused-aside')!;

  const errorBox = document.createElement('div');
  errorBox.className = 'auth-error';
  errorBox.setAttribute('role', 'alert');

  button.addEventListener('click', async () => {
    errorBox.remove();
    button.disabled = true;
    try {
      await setStoreAside();
      actions.started();
    } catch (e) {
      errorBox.textContent = errorText(e);
      header.after(errorBox);
    } finally {
      button.disabled = false;
    }
  });

  container.append(backdrop);
  return () => backdrop.remove();
}
