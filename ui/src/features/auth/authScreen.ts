import { glyphMarkup } from '../../components/glyphMarkup';
import { appStore } from '../../store/appStore';
import { canSetupPassword } from '../../store/vaultRules';
import { mountForgotPassword } from './forgotPassword';
import './auth.css';

export type AuthMode = 'setup' | 'unlock';

// Runs `step` right after the screen's first paint: two animation frames
// (the first runs before a paint, the second after one). Not later: the
// focus ring is part of the first screen the user waits for.
export function afterFirstPaint(step: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(step));
}

export interface AuthScreen {
  // Setup and unlock share the screen: what was typed stays when it turns.
  setMode: (mode: AuthMode) => void;
  destroy: () => void;
}

const CARD =
  '<div class="auth-backdrop"><div class="auth-card"><div class="auth-header">' +
  glyphMarkup('network', 48, 'var(--accent)') +
  '<h1 class="auth-title">Kinloom</h1><p class="auth-subtitle"></p><p class="auth-notice" role="status"></p></div>' +
  '<div class="auth-password"><input class="field" aria-label="主密码" type="password" placeholder="主密码">' +
  '<button type="button" class="auth-eye"></button></div>' +
  '<input class="field auth-confirm" type="password" placeholder="确认密码">' +
  '<button type="button" class="auth-submit"></button></div></div>';

// The setup and lock screens, built from markup rather than rendered as
// components: the first thing every start shows costs only the handful of
// listeners it needs.
export function mountAuthScreen(container: HTMLElement, initialMode: AuthMode): AuthScreen {
  const template = document.createElement('template');
  template.innerHTML = CARD;
  const backdrop = template.content.firstElementChild as HTMLElement;
  const header = backdrop.querySelector('.auth-header')!;
  const subtitle = header.querySelector('.auth-subtitle')!;
  const notice = header.querySelector<HTMLElement>('.auth-notice')!;
  const password = backdrop.querySelector<HTMLInputElement>('.auth-password input')!;
  const eye = backdrop.querySelector<HTMLButtonElement>('.auth-eye')!;
  const confirmation = backdrop.querySelector<HTMLInputElement>('.auth-confirm')!;
  const submitButton = backdrop.querySelector<HTMLButtonElement>('.auth-submit')!;
  let mode = initialMode;
  let removeForgot: (() => void) | null = null;

  let passwordShown = false;
  const showPassword = (shown: boolean) => {
    passwordShown = shown;
    password.type = shown ? 'text' : 'password';
    eye.setAttribute('aria-label', shown ? '隐藏密码' : '显示密码');
    eye.innerHTML = glyphMarkup(shown ? 'crossedEye' : 'eye', 18);
  };
  showPassword(false);
  eye.addEventListener('click', () => showPassword(!passwordShown));

  // One request at a time: a double-click or a held Enter sends one.
  let sending = false;
  const submit = () => {
    if (sending) return;
    const { setupPassword, unlock } = appStore.getState();
    let request: Promise<void>;
    if (mode === 'setup') {
      if (!canSetupPassword(password.value, confirmation.value)) return;
      request = setupPassword(password.value);
    } else {
      request = unlock(password.value);
    }
    sending = true;
    submitButton.disabled = true;
    void request.finally(() => {
      sending = false;
      submitButton.disabled = false;
    });
  };
  // The second click of a double-click is no new request.
  submitButton.addEventListener('click', (e) => {
    if (e.detail <= 1) submit();
  });
  password.addEventListener('keydown', (e) => {
    // Enter submits only when unlocking; setup needs the button.
    if (e.key === 'Enter' && mode === 'unlock') submit();
  });

  const errorBox = document.createElement('div');
  errorBox.className = 'auth-error';
  errorBox.setAttribute('role', 'alert');
  errorBox.addEventListener('click', () => appStore.getState().clearError());
  const showError = (error: string | null) => {
    if (error === null) {
      errorBox.remove();
      return;
    }
    errorBox.textContent = error;
    if (!errorBox.isConnected) header.after(errorBox);
  };
  showError(appStore.getState().error);
  const showNotice = (text: string | null) => {
    notice.textContent = text ?? '';
    notice.hidden = text === null;
  };
  showNotice(appStore.getState().authNotice);
  const stopErrors = appStore.subscribe((s, before) => {
    if (s.error !== before.error) showError(s.error);
    if (s.authNotice !== before.authNotice) showNotice(s.authNotice);
  });

  const apply = () => {
    const setup = mode === 'setup';
    subtitle.textContent = setup ? '设置主密码以保护数据' : '输入主密码解锁';
    submitButton.textContent = setup ? '创建密码' : '解锁';
    if (setup) {
      removeForgot?.();
      removeForgot = null;
      submitButton.before(confirmation);
    } else {
      confirmation.remove();
      removeForgot ??= mountForgotPassword(submitButton);
    }
  };
  apply();
  container.append(backdrop);
  // The password field has the keyboard from the start, but only once the
  // screen has been painted: WebKitGTK under the XIM input method never
  // paints a first load whose text field already has the focus.
  let destroyed = false;
  afterFirstPaint(() => {
    if (!destroyed && !backdrop.contains(document.activeElement)) password.focus();
  });

  return {
    setMode: (next) => {
      if (next === mode) return;
      // From the lock screen to setup is a start over: a mistyped password
      // of the old notebook is no proposal for the new one.
      if (mode === 'unlock' && next === 'setup') {
        password.value = '';
        confirmation.value = '';
      }
      mode = next;
      apply();
      password.focus();
    },
    destroy: () => {
      destroyed = true;
      stopErrors();
      removeForgot?.();
      backdrop.remove();
    },
  };
}
